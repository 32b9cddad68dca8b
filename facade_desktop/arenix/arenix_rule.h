// How the online-game protection reads a category answer for one page: category 130, phishing for
// game accounts, blocks it. An answer that comes in time gives a final Deny naming {Cloud, 130},
// or a final allow; a blocking answer that came too late asks the browser to take the page away.
#pragma once

#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/missed_detect_blocker.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <memory>

namespace wz::arenix {

inline constexpr std::uint32_t GamePhishingCategory = 130;

// The rule of the notifier of the response `url` of the process `processId`; `missed` is asked
// for a late blocking answer.
std::unique_ptr<helpers::web_site_control::ICategoryRule>
CreateArenixRule(oxa::objptr_t<oxa::ITracer> tracer, oxa::string8_t url, std::int32_t processId,
                 std::unique_ptr<helpers::web_site_control::IMissedDetectHandler> missed);

} // namespace wz::arenix
