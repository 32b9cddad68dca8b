// The file download control page: a download that is not allowed. See wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::file_download_control {

struct FileDownloadControlResponseRequest
{
    // The caller's; the page does not read it.
    std::uint8_t callerData[8] = {};
    oxa::string8_t url;
};

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB5AC6FCA;

    // Slot 3: the page for `request`; `page` is not written on failure.
    virtual oxa::result_t GetResponse(const FileDownloadControlResponseRequest* request,
                                      oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x60FB69A2;

    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::file_download_control
