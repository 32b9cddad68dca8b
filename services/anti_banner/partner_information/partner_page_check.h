// The partner test of a URL that the caller has parsed already, for the module's own callers: the
// rules provider's analyzers parse each page once, for this test and for the rule engine. The
// module's partner list offers it beside IPartnerInformation and answers as IsPartnerSite does;
// a list that does not offer it is asked through IsPartnerSite. Any thread, as IsPartnerSite.
#pragma once

#include "internal/oxa/network/url_syntax.h"
#include "oxa/object.h"

#include <string_view>

namespace wz::anti_banner {

struct IPartnerPageCheck : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5A1C7E39;

    // Slot 3: IsPartnerSite of `url` (normalized), whose parts, as oxa::network::ParseUrl found
    // them, are `parts`. Nothing is copied; both stay the caller's.
    virtual oxa::result_t IsPartnerPage(std::string_view url, const oxa::network::UrlComponents<char>& parts,
                                        bool* isPartner) noexcept = 0;
};

} // namespace wz::anti_banner
