// The outcome of one filtered session: the rule that builds it, whether it blocks, its marker word
// and its trace texts.
#include "../filter_parts_test_host.h"
#include "facade_desktop/anti_phishing/http/common/analysis_result.h"
#include "facade_desktop/common/http/http_response_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

using wz::anti_phishing::AnalysisResult;
using wz::anti_phishing::AnalysisResultText;
using wz::anti_phishing::DetectSourceText;
using wz::anti_phishing::FilterVerdictText;
using wz::anti_phishing_facade::Verdict;
using namespace wz::tests::anti_phishing;

// "detected source approved 'target' silent".
std::string Text(const AnalysisResult& result)
{
    return std::to_string(result.phishingDetected) + " " + std::to_string(static_cast<int>(result.detectSource)) + " " +
           std::to_string(result.isApproved) + " '" + Narrow(result.attackTargetUrl) + "' " +
           std::to_string(result.isSilentVerdict);
}

// What the three possible deciders of a session hold (approver, white list and analyzers' verdict)
// and the result expected from them. An empty optional means that this decider has nothing to say.
struct ResultCase
{
    // Also becomes part of the generated test's name, so it has to be unique in the suite and made
    // of letters and digits.
    const char* name;
    // The approval the session's approver completed, if any: its source, target and answer.
    std::optional<std::uint8_t> approval;
    // Read only if `approval` has a value; the other cases put None here as a filler.
    DetectSource approvedSource;
    // The white list's entry for the URL, if any.
    std::optional<DetectSource> listedSource;
    // Whether phishing was detected, then the source. It decides only if there is neither a record
    // nor a list entry.
    Verdict verdict;
    const char* expect;
    bool expectBlocked;
    friend void PrintTo(const ResultCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }
};

class Results : public FilterPartsHost, public ::testing::WithParamInterface<ResultCase>
{
protected:
    ~Results() override
    {
        // The approver was created over the base's m_approver and m_whiteList, so it is let go
        // while both still exist.
        m_intercepting.Reset();
    }

    oxa::objptr_t<wz::anti_phishing::IInterceptingVerdictApprover> m_intercepting =
        wz::anti_phishing::CreateInterceptingVerdictApprover(&m_core.locator, &m_approver, &m_whiteList, PageUrl);
};

TEST_P(Results, TheApprovalThenTheWhiteListThenTheVerdictDecide)
{
    const ResultCase& test = GetParam();
    if (test.approval) {
        // Has to be set before the question is asked, because the intercepting approver records
        // the answer it gets during the call.
        m_approver.approves = *test.approval;
        std::uint8_t approved = 1;
        // The question's target is the bank URL and the list entry below has the shop URL, so the
        // target in the result shows which of the two decided.
        const VerdictApprovalRequest request = Question(test.approvedSource, TargetUrl16);
        ASSERT_EQ(m_intercepting->ApproveVerdict(&request, &approved), oxa::result::Ok);
    }
    // Added after the approval, so a case can have both a record and a list entry. A refused
    // question has already put the URL on the list by itself.
    if (test.listedSource) {
        ASSERT_EQ(m_whiteList.Add(PageUrl, {*test.listedSource, u"http://shop.example.org/"}), oxa::result::Ok);
    }

    const AnalysisResult result = CreateAnalysisResult(*m_intercepting, m_whiteList, PageUrl, test.verdict);

    EXPECT_EQ(Text(result), test.expect);
    EXPECT_EQ(wz::anti_phishing::IsBlocked(result), test.expectBlocked);
}

// In "ApprovalBeforeWhiteList" the record says Database and approved, the list says Cloud. The
// result is source 1, approved, with the bank target, so the record wins and the session blocks.
// In "Refused" the verdict reports phishing, but the recorded 0 keeps the session open. "Clean"
// and "Undecided" differ only in the source, which is taken over from the verdict even without a
// detection.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Results,
    ::testing::Values(
        ResultCase{"Approved",
                   1,
                   DetectSource::Heuristic,
                   {},
                   {0, DetectSource::None},
                   "1 2 1 'http://bank.example.org/' 0",
                   true},
        ResultCase{"Refused",
                   0,
                   DetectSource::Cloud,
                   {},
                   {1, DetectSource::Cloud},
                   "1 3 0 'http://bank.example.org/' 0",
                   false},
        // What the user refused earlier stays refused, whatever the analyzers say now.
        ResultCase{"WhiteListed",
                   {},
                   DetectSource::None,
                   DetectSource::Cloud,
                   {0, DetectSource::None},
                   "1 3 0 'http://shop.example.org/' 0",
                   false},
        ResultCase{"ApprovalBeforeWhiteList",
                   1,
                   DetectSource::Database,
                   DetectSource::Cloud,
                   {0, DetectSource::None},
                   "1 1 1 'http://bank.example.org/' 0",
                   true},
        // An approval that failed left no record; the detection still blocks.
        ResultCase{"DetectionWithoutRecord", {}, DetectSource::None, {}, {1, DetectSource::Cloud}, "1 3 1 '' 0", true},
        ResultCase{"Clean", {}, DetectSource::None, {}, {0, DetectSource::Database}, "0 1 1 '' 0", false},
        ResultCase{"Undecided", {}, DetectSource::None, {}, {0, DetectSource::None}, "0 0 1 '' 0", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

using AnalysisResultRule = FilterPartsHost;

TEST_F(AnalysisResultRule, AWhiteListThatCannotAnswerFailsTheResult)
{
    // It is never asked anything here, so there is no record and the result depends on the white
    // list's answer.
    const auto intercepting =
        wz::anti_phishing::CreateInterceptingVerdictApprover(&m_core.locator, &m_approver, &m_whiteList, PageUrl);
    // The first code is the answer to a lookup, the second the answer to an addition. The verdict
    // reports a detection, but it is not used in place of the failed lookup.
    m_whiteList.Answer(HostFailure, oxa::result::Ok);
    EXPECT_THROW(CreateAnalysisResult(*intercepting, m_whiteList, PageUrl, {1, DetectSource::Cloud}),
                 oxa::CheckFailedException);
    // False is a positive code, not a failure, and still throws. An empty list doesn't answer this
    // way: "Clean" above gets its result without an exception.
    m_whiteList.Answer(oxa::result::False, oxa::result::Ok);
    EXPECT_THROW(CreateAnalysisResult(*intercepting, m_whiteList, PageUrl, {0, DetectSource::None}),
                 oxa::CheckFailedException);
}

TEST(AnalysisResult, OnlyAnApprovedDetectionBlocks)
{
    // A fresh result is not detected but already approved, so setting phishingDetected alone makes
    // it block. Taking the approval away opens the session again.
    AnalysisResult result;
    EXPECT_FALSE(wz::anti_phishing::IsBlocked(result));
    result.phishingDetected = 1;
    EXPECT_TRUE(wz::anti_phishing::IsBlocked(result));
    result.isApproved = 0;
    EXPECT_FALSE(wz::anti_phishing::IsBlocked(result));
}

// The page's marker names the source of the detection; a verdict without one has no marker.
TEST(AnalysisResult, TheMarkerNamesTheSource)
{
    // Builds the whole marker rather than checking the enum value, so the conversion is tested
    // together with the text that ends up in the page. The view is copied into a string before the
    // lambda's locals go away.
    const auto marker = [](DetectSource source) {
        wz::http::ResponseTemplateMarker record;
        record.valid = true;
        record.feature = wz::http::ResponseTemplateFeature::AntiPhishing;
        record.source = wz::anti_phishing::ToMarkerSource(source);
        return std::string(wz::http::MakeResponseTemplateMarker(record).view());
    };
    EXPECT_EQ(marker(DetectSource::Database), "<!-- ZT-WZ-ResponseTemplate AntiPhishingDatabase -->");
    EXPECT_EQ(marker(DetectSource::Cloud), "<!-- ZT-WZ-ResponseTemplate AntiPhishingCloud -->");
    EXPECT_EQ(marker(DetectSource::Heuristic), "<!-- ZT-WZ-ResponseTemplate AntiPhishingHeuristic -->");
    // Both the empty source and a value outside the known ones throw, so a caller must have a real
    // source before it asks for a marker.
    for (const DetectSource source : {DetectSource::None, UnknownSource}) {
        EXPECT_THROW(wz::anti_phishing::ToMarkerSource(source), oxa::RuntimeError);
    }
}

class Texts : public ::testing::Test
{
protected:
    // Sends the text through the tracer, as production code would, and returns the newest record.
    // Records pile up over a test, hence back(); "(none)" avoids calling it on an empty list and
    // gives a readable mismatch.
    template <class Text>
    std::string Written(const Text& text)
    {
        oxa::tracer::Trace(&m_core.tracer, oxa::trace_level::Info, text);
        const auto records = m_core.tracer.Records();
        return records.empty() ? "(none)" : records.back().text;
    }

    wz::host::CoreServices m_core;
};

TEST_F(Texts, AResultNamesEveryField)
{
    EXPECT_EQ(Written(AnalysisResultText{AnalysisResult{}}),
              "phishingDetected: 0, detectSource: Undefined, isApproved: 1, attackTargetUrl: , isSilentVerdict: 0");

    AnalysisResult result;
    result.phishingDetected = 1;
    result.detectSource = DetectSource::Heuristic;
    result.isApproved = 0;
    // One UTF-16 unit, U+00E9, which the trace must write as the two UTF-8 bytes C3 A9.
    result.attackTargetUrl = u"http://bank.example.org/\u00e9";
    result.isSilentVerdict = 1;
    EXPECT_EQ(Written(AnalysisResultText{result}),
              "phishingDetected: 1, detectSource: Heuristic, isApproved: 0, attackTargetUrl: "
              "http://bank.example.org/\xC3\xA9, isSilentVerdict: 1");

    // An unknown source leaves the field empty in this text, while DetectSourceText on its own
    // writes "Unknown source (4)" for the same value.
    result.detectSource = UnknownSource;
    EXPECT_EQ(Written(AnalysisResultText{result}),
              "phishingDetected: 1, detectSource: , isApproved: 0, attackTargetUrl: http://bank.example.org/\xC3\xA9, "
              "isSilentVerdict: 1");
}

TEST_F(Texts, SourcesAndVerdicts)
{
    EXPECT_EQ(Written(DetectSourceText{DetectSource::None}), "Undefined");
    EXPECT_EQ(Written(DetectSourceText{DetectSource::Database}), "Database");
    EXPECT_EQ(Written(DetectSourceText{DetectSource::Heuristic}), "Heuristic");
    EXPECT_EQ(Written(DetectSourceText{DetectSource::Cloud}), "Cloud");
    EXPECT_EQ(Written(DetectSourceText{UnknownSource}), "Unknown source (4)");

    EXPECT_EQ(Written(FilterVerdictText{Verdict{1, DetectSource::Heuristic}}), "{phishing by Heuristic}");
    EXPECT_EQ(Written(FilterVerdictText{Verdict{1, UnknownSource}}), "{phishing by Unknown source (4)}");
    // Without a detection the source is dropped: Cloud is set here but doesn't appear.
    EXPECT_EQ(Written(FilterVerdictText{Verdict{0, DetectSource::Cloud}}), "{clear}");
}

} // namespace
