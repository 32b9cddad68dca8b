// Where file download control reports a download it denied. Each call blocks until the receiver
// has handled it; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::file_download_control {

// Why a download was denied: 0 to 3.
using DenialReason = std::uint8_t;

struct DownloadInfo
{
    // UTF-8, the receiver's to read.
    oxa::string8_t text;
    DenialReason reason = 0;
};

struct IFileDownloadControlEventsSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA58AC108;

    // Slot 3: reported with the flag set.
    virtual oxa::result_t OnFileDownloadDenied(const oxa::string16_t& text, const DownloadInfo& info) noexcept = 0;
    // Slot 4: the same with the flag clear.
    virtual oxa::result_t OnFileDownloadDeniedWithoutFlag(const oxa::string16_t& text,
                                                          const DownloadInfo& info) noexcept = 0;
};

} // namespace wz::file_download_control
