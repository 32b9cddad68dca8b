// What a web site control producer answers about one request or response. Plain values.
#pragma once

#include "wz/web_site_control/service_verdict.h"

#include <cstdint>

namespace wz::web_site_control {

// Default-constructed: Allow, NoReason, no categories, not final, not strict.
struct Verdict
{
    ServiceVerdict serviceVerdict;
    // 1 when the resource is strictly prohibited; carried into block-page links and false-positive
    // reports.
    std::uint8_t isStrictProhibitedResource = 0;
};

} // namespace wz::web_site_control
