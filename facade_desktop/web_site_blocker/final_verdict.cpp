#include "facade_desktop/web_site_blocker/final_verdict.h"

#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::web_site_blocker::detail {
namespace {

namespace wsc = wz::web_site_control;

} // namespace

wsc::Verdict MakePendingVerdict()
{
    wsc::Verdict verdict;
    verdict.serviceVerdict.recommendedAction = wsc::RecommendedAction::Allow;
    verdict.serviceVerdict.verdictReason = wsc::VerdictReason::NoReason;
    verdict.serviceVerdict.isFinal = false;
    return verdict;
}

wsc::Verdict MakeFinalVerdict(IProhibitedIntersectionProvider& prohibited, const CategoryIds& categories)
{
    CategoryIds found;
    oxa::CheckResult(prohibited.GetIntersection(categories, found));
    if (found.empty()) {
        return helpers::web_site_control::MakeAllowVerdict(wsc::VerdictReason::NoReason);
    }
    auto verdict = helpers::web_site_control::MakeDenyVerdict();
    for (const std::uint32_t id : found) {
        verdict.serviceVerdict.categories.push_back({wsc::CategoryReason::Cloud, id});
    }
    return verdict;
}

void ReportBlockedSite(IWebSiteBlockerEventsSink& sink, oxa::ITracer* tracer, const oxa::string16_t& url,
                       const wsc::Verdict& verdict) noexcept
{
    if (verdict.serviceVerdict.recommendedAction != wsc::RecommendedAction::Deny) {
        return;
    }
    static_cast<void>(oxa::AtBoundary(tracer, [&] {
        BlockedSiteEvent event;
        event.url = url;
        for (const auto& category : verdict.serviceVerdict.categories) {
            event.categoryIds.push_back(category.id);
        }
        // The sink's answer changes no verdict.
        static_cast<void>(sink.OnSiteBlocked(event));
    }));
}

} // namespace wz::web_site_blocker::detail
