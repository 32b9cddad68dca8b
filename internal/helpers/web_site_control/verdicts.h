// The verdicts that the web site control producers build, what the category blockers read of a
// cloud category answer, and the two text forms of a verdict in traces: the filters' and the web
// site blocker's. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/verdict.h"

#include <cstdint>
#include <optional>

namespace wz::helpers::web_site_control {

// {Allow, `reason`, no categories, final, not strict}.
wz::web_site_control::Verdict MakeAllowVerdict(wz::web_site_control::VerdictReason reason);
// {Deny, Categories, no categories yet, final, not strict}: the caller appends the categories.
wz::web_site_control::Verdict MakeDenyVerdict();

// A verdict and, when an approver was asked, its answer.
struct InternalVerdict
{
    wz::web_site_control::Verdict verdict;
    // Set when an approver was asked: 1 when it approved the block.
    std::optional<std::uint8_t> approval;
};

// The category IDs of `answer` count only when the cache or the cloud answered with a kind.
bool HasCategories(const url_reputation::wcc::Response& answer) noexcept;
// Whether `answer` counts and names `category`.
bool NamesCategory(const url_reputation::wcc::Response& answer, std::uint32_t category) noexcept;

// Streams the filters' form: "{ serviceVerdict: { action: deny, reason: Categories, categories:
// { reason:Cloud, id:21 } }, isStrictProhibitedResource: 0 }". Numbers in the record's base; a
// reason outside the table is "Unknown reason (" and its signed number ")".
struct FilterVerdictText
{
    const wz::web_site_control::Verdict& verdict;
};

// Streams the web site blocker's form of the decision: " { recommendedAction: Deny, verdictReason:
// Categories, categories:  [  { id: 21, reason: Cloud }  ] , isFinal: 1 } ". A reason outside the
// table is its bare signed number.
struct BlockerVerdictText
{
    const wz::web_site_control::ServiceVerdict& verdict;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, FilterVerdictText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, BlockerVerdictText text) noexcept;

} // namespace wz::helpers::web_site_control
