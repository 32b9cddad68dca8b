// The host's knowledge of which page a browser request belongs to. Optional: without it the
// request's referer is its page. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::dnt {

struct IDntParentPageUrlProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x71E4D184;

    // Slot 3: the URL (UTF-8) of the page of the request with `referer` from the process
    // `processId`; 0x8000004C when no page is known.
    virtual oxa::result_t GetParentPageUrl(const oxa::string8_t& referer, std::uint32_t processId,
                                           oxa::string8_t* url) noexcept = 0;
};

} // namespace wz::dnt
