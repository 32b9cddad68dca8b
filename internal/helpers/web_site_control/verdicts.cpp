#include "internal/helpers/web_site_control/verdicts.h"

#include <algorithm>
#include <string_view>

namespace wz::helpers::web_site_control {

using wz::web_site_control::CategoryReason;
using wz::web_site_control::RecommendedAction;
using wz::web_site_control::ServiceVerdict;
using wz::web_site_control::Verdict;
using wz::web_site_control::VerdictReason;

namespace {

// Empty for a value outside the table.
std::string_view ReasonName(VerdictReason reason) noexcept
{
    switch (reason) {
    case VerdictReason::NoReason:
        return "NoReason";
    case VerdictReason::WhiteList:
        return "WhiteList";
    case VerdictReason::ExclusiveWhiteList:
        return "ExclusiveWhiteList";
    case VerdictReason::BlackList:
        return "BlackList";
    case VerdictReason::Categories:
        return "Categories";
    }
    return {};
}

std::string_view ReasonName(CategoryReason reason) noexcept
{
    switch (reason) {
    case CategoryReason::NoReason:
        return "NoReason";
    case CategoryReason::Database:
        return "Database";
    case CategoryReason::Heuristic:
        return "Heuristic";
    case CategoryReason::Cloud:
        return "Cloud";
    }
    return {};
}

template <class Reason>
void WriteFilterReason(oxa::tracer::RecordStream& record, Reason reason) noexcept
{
    const std::string_view name = ReasonName(reason);
    if (name.empty()) {
        record << "Unknown reason (" << static_cast<std::int32_t>(reason) << ")";
    } else {
        record << name;
    }
}

template <class Reason>
void WriteBlockerReason(oxa::tracer::RecordStream& record, Reason reason) noexcept
{
    const std::string_view name = ReasonName(reason);
    if (name.empty()) {
        record << static_cast<std::int32_t>(reason);
    } else {
        record << name;
    }
}

} // namespace

Verdict MakeAllowVerdict(VerdictReason reason)
{
    Verdict verdict;
    verdict.serviceVerdict.recommendedAction = RecommendedAction::Allow;
    verdict.serviceVerdict.verdictReason = reason;
    verdict.serviceVerdict.isFinal = true;
    return verdict;
}

Verdict MakeDenyVerdict()
{
    Verdict verdict;
    verdict.serviceVerdict.recommendedAction = RecommendedAction::Deny;
    verdict.serviceVerdict.verdictReason = VerdictReason::Categories;
    verdict.serviceVerdict.isFinal = true;
    return verdict;
}

bool HasCategories(const url_reputation::wcc::Response& answer) noexcept
{
    return answer.isValid && static_cast<std::uint32_t>(answer.status) != 0;
}

bool NamesCategory(const url_reputation::wcc::Response& answer, std::uint32_t category) noexcept
{
    return HasCategories(answer) &&
           std::find(answer.categories.begin(), answer.categories.end(), category) != answer.categories.end();
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, FilterVerdictText text) noexcept
{
    const ServiceVerdict& verdict = text.verdict.serviceVerdict;
    record << "{" << " serviceVerdict: " << "{"
           << " action: " << (verdict.recommendedAction == RecommendedAction::Allow ? "allow" : "deny") << ", reason: ";
    WriteFilterReason(record, verdict.verdictReason);
    record << ", categories: ";
    for (const auto& category : verdict.categories) {
        record << "{ " << "reason:";
        WriteFilterReason(record, category.reason);
        record << ", id:" << category.id << " }";
    }
    return record << " }" << ", isStrictProhibitedResource: "
                  << static_cast<std::uint32_t>(text.verdict.isStrictProhibitedResource != 0 ? 1 : 0) << " }";
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, BlockerVerdictText text) noexcept
{
    const ServiceVerdict& verdict = text.verdict;
    record << " { "
           << "recommendedAction: " << (verdict.recommendedAction == RecommendedAction::Allow ? "Allow" : "Deny")
           << ", verdictReason: ";
    WriteBlockerReason(record, verdict.verdictReason);
    record << ", categories: " << " [ ";
    for (const auto& category : verdict.categories) {
        record << " { " << "id: " << category.id << ", reason: ";
        WriteBlockerReason(record, category.reason);
        record << " } ";
    }
    return record << " ] " << ", isFinal: " << static_cast<std::uint32_t>(verdict.isFinal ? 1 : 0) << " } ";
}

} // namespace wz::helpers::web_site_control
