// Anti-phishing's verdicts as traces show them, and how a cloud reputation answer becomes a cloud
// verdict.
#include "facade_desktop/anti_phishing_facade/verdict/cloud_verdict.h"
#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

namespace {

namespace reputation = wz::url_reputation::reputation;
using reputation::ThreatType;
using wz::anti_phishing_facade::CloudVerdict;
using wz::anti_phishing_facade::CloudVerdictText;
using wz::anti_phishing_facade::DetectSource;
using wz::anti_phishing_facade::MatchingVerdict;
using wz::anti_phishing_facade::MatchingVerdictText;
using wz::anti_phishing_facade::ReputationText;
using wz::anti_phishing_facade::ReputationToCloudVerdict;
using wz::anti_phishing_facade::Verdict;
using wz::anti_phishing_facade::VerdictText;

// The one record that streaming `value` writes.
template <class Text>
std::string Traced(const Text& value)
{
    wz::host::Tracer tracer;
    oxa::tracer::Trace(&tracer, oxa::trace_level::Info, value);
    const auto records = tracer.Records();
    return records.size() == 1 ? records.front().text : "<no single record>";
}

reputation::Response Answer(std::uint32_t verdict, std::initializer_list<ThreatType> threats = {}, bool valid = true)
{
    reputation::Response answer;
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a peer may send it
    answer.verdict = static_cast<reputation::Verdict>(verdict);
    for (const ThreatType threat : threats) {
        answer.threats.push_back(threat);
    }
    answer.isValid = valid;
    return answer;
}

struct AnswerCase
{
    const char* name;
    reputation::Response answer;
    CloudVerdict verdict;
    const char* text;
};

void PrintTo(const AnswerCase& answer, std::ostream* out)
{
    *out << answer.name;
}

class ReputationAnswers : public ::testing::TestWithParam<AnswerCase>
{};

TEST_P(ReputationAnswers, BecomeCloudVerdictsAndPrintAsTheirKind)
{
    const auto& [name, answer, verdict, text] = GetParam();
    EXPECT_EQ(ReputationToCloudVerdict(answer), verdict);
    EXPECT_EQ(Traced(ReputationText{answer}), text);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReputationAnswers,
    ::testing::Values(
        AnswerCase{"Absent", Answer(3, {ThreatType::Phishing}, false), CloudVerdict::Undefined, "Invalid"},
        AnswerCase{"Undefined", Answer(0), CloudVerdict::Undefined, "Undefined"},
        AnswerCase{"Unknown", Answer(1), CloudVerdict::Unknown, "Unknown"},
        AnswerCase{"Good", Answer(2), CloudVerdict::Clean, "Good"},
        AnswerCase{"BadPhishing", Answer(3, {ThreatType::Malware, ThreatType::Phishing}), CloudVerdict::Phishing,
                   "Bad (phishing)"},
        AnswerCase{"BadMalwareOnly", Answer(3, {ThreatType::Malware}), CloudVerdict::Unknown, "Bad (not phishing)"},
        AnswerCase{"BadWithoutThreats", Answer(3), CloudVerdict::Unknown, "Bad (not phishing)"}),
    [](const ::testing::TestParamInfo<AnswerCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(ReputationAnswer, WithAnotherVerdictWordFailsAPreconditionAndPrintsItsNumber)
{
    const auto answer = Answer(4, {ThreatType::Phishing});
    EXPECT_THROW(ReputationToCloudVerdict(answer), oxa::CheckFailedException);
    EXPECT_EQ(Traced(ReputationText{answer}), "Unexpected verdict value - 4");
}

TEST(VerdictTexts, NameTheirValues)
{
    EXPECT_EQ(Traced(VerdictText{Verdict{1, DetectSource::Cloud}}), "detected= 1, type= 3");
    EXPECT_EQ(Traced(VerdictText{Verdict{}}), "detected= 0, type= 0");

    struct CloudCase
    {
        std::uint8_t value;
        const char* text;
    };
    for (const auto& [value, text] : {CloudCase{0, "undefined"}, CloudCase{1, "unknown"}, CloudCase{2, "phishing"},
                                      CloudCase{3, "clean"}, CloudCase{9, "Unexpected verdict value - 9"}}) {
        EXPECT_EQ(Traced(CloudVerdictText{static_cast<CloudVerdict>(value)}), text);
    }

    struct MatchingCase
    {
        std::uint32_t value;
        const char* text;
    };
    for (const auto& [value, text] :
         {MatchingCase{0, "Unknown(0)"}, MatchingCase{1, "NotFound(1)"}, MatchingCase{2, "FoundWhite(2)"},
          MatchingCase{3, "FoundBlack(3)"}, MatchingCase{7, "Unknown(7)"}}) {
        EXPECT_EQ(Traced(MatchingVerdictText{static_cast<MatchingVerdict>(value)}), text);
    }
}

} // namespace
