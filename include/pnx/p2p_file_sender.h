// The host's persistent sender of files to the cloud network: what it takes, it uploads in its own
// time. Any thread.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"

#include <cstdint>

namespace pnx {

struct IPersistentP2PFileWithInfoSender : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x11E3FA1D;

    // Slot 3: 0 with the largest file it takes for the URL [first, last); any other answer means
    // that the URL's data is not to be sent.
    virtual oxa::result_t GetSizeLimit(const char16_t* first, const char16_t* last, std::uint32_t* limit) noexcept = 0;
    // Slot 4: takes `data` for upload; `flags` is 0.
    virtual oxa::result_t SendFile(oxa::IIO* data, const char16_t* first, const char16_t* last,
                                   std::uint32_t flags) noexcept = 0;
};

} // namespace pnx
