// The text forms in which anti-phishing's verdicts and the cloud's answers appear in traces, which
// support staff search for. Each is streamed into a trace record. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <string_view>

namespace wz::anti_phishing_facade {

// "detected= 1, type= 3"
struct VerdictText
{
    Verdict verdict;
};

// "undefined", "unknown", "phishing" or "clean"; any other value "Unexpected verdict value - " and
// its number.
struct CloudVerdictText
{
    CloudVerdict verdict;
};

// The name and the number, "FoundBlack(3)"; a value outside 1 to 3 is named "Unknown".
struct MatchingVerdictText
{
    MatchingVerdict verdict;
};

// "Undefined", "Unknown", "Good", "Bad (phishing)" or "Bad (not phishing)"; another verdict word
// "Unexpected verdict value - " and its number; an answer without isValid "Invalid".
struct ReputationText
{
    const url_reputation::reputation::Response& answer;
};

// The name of a cloud verdict, empty for a value outside the enumeration.
std::string_view CloudVerdictName(CloudVerdict verdict) noexcept;

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, CloudVerdictText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, MatchingVerdictText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, ReputationText text) noexcept;

} // namespace wz::anti_phishing_facade
