#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"

#include "internal/helpers/cloud_reputation/threat_verdict.h"

#include <cstdint>

namespace wz::anti_phishing_facade {
namespace {

namespace reputation = url_reputation::reputation;

constexpr const char* UnexpectedVerdict = "Unexpected verdict value - ";

std::string_view MatchingVerdictName(MatchingVerdict verdict) noexcept
{
    switch (verdict) {
    case MatchingVerdict::NotFound:
        return "NotFound";
    case MatchingVerdict::FoundWhite:
        return "FoundWhite";
    case MatchingVerdict::FoundBlack:
        return "FoundBlack";
    case MatchingVerdict::Unknown:
        break;
    }
    return "Unknown";
}

} // namespace

std::string_view CloudVerdictName(CloudVerdict verdict) noexcept
{
    switch (verdict) {
    case CloudVerdict::Undefined:
        return "undefined";
    case CloudVerdict::Unknown:
        return "unknown";
    case CloudVerdict::Phishing:
        return "phishing";
    case CloudVerdict::Clean:
        return "clean";
    }
    return {};
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept
{
    return record << "detected= " << text.verdict.detected
                  << ", type= " << static_cast<std::uint8_t>(text.verdict.source);
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, CloudVerdictText text) noexcept
{
    const std::string_view name = CloudVerdictName(text.verdict);
    if (name.empty()) {
        return record << UnexpectedVerdict << static_cast<std::uint8_t>(text.verdict);
    }
    return record << name;
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, MatchingVerdictText text) noexcept
{
    return record << MatchingVerdictName(text.verdict) << "(" << static_cast<std::uint32_t>(text.verdict) << ")";
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, ReputationText text) noexcept
{
    const reputation::Response& answer = text.answer;
    if (!answer.isValid) {
        return record << "Invalid";
    }
    switch (answer.verdict) {
    case reputation::Verdict::Undefined:
        return record << "Undefined";
    case reputation::Verdict::Unknown:
        return record << "Unknown";
    case reputation::Verdict::Good:
        return record << "Good";
    case reputation::Verdict::Bad:
        return record << (helpers::cloud_reputation::NamesThreat(answer, reputation::ThreatType::Phishing)
                              ? "Bad (phishing)"
                              : "Bad (not phishing)");
    }
    return record << UnexpectedVerdict << static_cast<std::uint32_t>(answer.verdict);
}

} // namespace wz::anti_phishing_facade
