// The outcome of one filtered HTTP session as both anti-phishing filters build it, and its trace
// texts: the rule that makes it of the session approver's record, the white list and the verdict,
// whether it blocks, and the block-page marker's word for its source. Pure functions but for the
// white-list lookup; any thread.
#pragma once

#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"
#include "facade_desktop/common/http/http_response_generator.h"
#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing {

// {1, source, approved, attackTargetUrl, 0}: what an approval left of a detection.
AnalysisResult MakeDetectedResult(anti_phishing_facade::DetectSource source, const oxa::string16_t& attackTargetUrl,
                                  std::uint8_t approved);

// The session's result, first match wins: the approver's last approval; a white-list entry of
// `url`, as a detection by the entry's source that the user refused; otherwise the verdict, which
// blocks when it is a detection (an approval that failed counts as given but leaves no record).
// An answer of the list other than listed or not listed throws CheckFailedException.
AnalysisResult CreateAnalysisResult(const IInterceptingVerdictApprover& approver, ITemporaryWhiteUrls& whiteList,
                                    const oxa::string8_t& url, const anti_phishing_facade::Verdict& verdict);

// A detection that was approved (or needed no approval).
bool IsBlocked(const AnalysisResult& result) noexcept;

// The marker's word of a detection's source; a verdict without a source has none and throws
// oxa::RuntimeError "Invalid argument".
wz::http::ResponseTemplateSource ToMarkerSource(anti_phishing_facade::DetectSource source);

// "Undefined", "Database", "Heuristic", "Cloud", or "Unknown source (" the value ")".
struct DetectSourceText
{
    anti_phishing_facade::DetectSource source;
};
// "phishingDetected: 1, detectSource: Cloud, isApproved: 0, attackTargetUrl: ..., isSilentVerdict: 0";
// a source outside the four writes no name.
struct AnalysisResultText
{
    const AnalysisResult& result;
};
// "{clear}", or "{phishing by " the source's text "}".
struct FilterVerdictText
{
    const anti_phishing_facade::Verdict& verdict;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, DetectSourceText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, AnalysisResultText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, FilterVerdictText text) noexcept;

} // namespace wz::anti_phishing
