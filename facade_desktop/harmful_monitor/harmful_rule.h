// How the harmful monitor reads a category answer for one response: category 113 (adware) blocks
// while `blockAdware` is set, 114 (other harmful sites) while `blockOther` is. An answer in time
// gives a final Deny naming each blocked category {Cloud, id} in answer order, once the host's
// approver agrees, or a final allow (Categories); a blocking answer that came too late asks the
// browser to take the page away and reports the miss once per blocked category, asking nobody.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "app_ctrl/process_monitor.h"
#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/missed_detect_blocker.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "wz/harmful/monitor.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/facade_session.h"

#include <cstdint>
#include <memory>

namespace wz::harmful {

inline constexpr std::uint32_t AdwareCategory = 113;
inline constexpr std::uint32_t OtherHarmfulCategory = 114;

// The categories of `answer` that block under `settings`, in answer order; `answer` must have come
// (a failed check otherwise).
oxa::types::vector_t<std::uint32_t> BlockedCategories(const Settings& settings,
                                                      const url_reputation::wcc::Response& answer);

struct HarmfulRuleServices
{
    oxa::objptr_t<oxa::ITracer> tracer;
    oxa::objptr_t<IBlockApprover> approver;
    oxa::objptr_t<IMonitorEvents> events;
    oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer;
    oxa::objptr_t<app_ctrl::IProcessMonitor> processes;
};

// The rule of the notifier of `response`; `missed` is asked for a late blocking answer.
std::unique_ptr<helpers::web_site_control::ICategoryRule>
CreateHarmfulRule(const Settings& settings, HarmfulRuleServices services, web_site_control::ResponseInfo response,
                  std::unique_ptr<helpers::web_site_control::IMissedDetectHandler> missed);

} // namespace wz::harmful
