// The block-page request of the category blockers: what was blocked, why, and for whom. The
// parental-control page interface knows no cultures: it finds the culture of the client process
// itself. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/web_site_control/service_verdict.h"

#include <cstdint>

namespace wz::parental_control::web_site_control {

struct BlockPageParameters
{
    // UTF-8.
    oxa::string8_t url;
    wz::web_site_control::VerdictReason verdictReason = wz::web_site_control::VerdictReason::NoReason;
    oxa::types::vector_t<wz::web_site_control::Category> categories;
    std::uint8_t isStrictProhibitedResource = 0;
    std::uint32_t processId = 0;
    oxa::bytes_t userSid;
    // The page's link that opens the site anyway.
    oxa::string8_t falsePositiveLink;
};

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x50D7A9AA;

    virtual oxa::result_t GetResponse(const BlockPageParameters* request, oxa::string8_t* page) noexcept = 0;
};

} // namespace wz::parental_control::web_site_control
