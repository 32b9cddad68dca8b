// How the anti-banner request path states its decision on one request: who decided and why.
#pragma once

#include <cstdint>

namespace wz::anti_banner_facade {

enum class VerdictSource : std::uint32_t
{
    Undefined = 0,
    UserLists = 1,
    DataBase = 2,
};

enum class VerdictReason : std::uint32_t
{
    Undefined = 0,
    // The referring page is on the user's domain white list.
    WhiteDomain = 1,
    // A page exception of the filter lists covers the page.
    WhiteWebPage = 2,
    PartnerWebPage = 3,
    WhiteRequestUrl = 4,
    // The only reason that blocks.
    BlackRequestUrl = 5,
};

struct Verdict
{
    VerdictSource source = VerdictSource::Undefined;
    VerdictReason reason = VerdictReason::Undefined;
};

} // namespace wz::anti_banner_facade
