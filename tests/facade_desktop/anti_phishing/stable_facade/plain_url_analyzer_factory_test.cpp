// The stable anti-phishing analyzer factory as the host creates it, over a fake plain facade whose
// analyzers answer what each test says: how modes become the facade's settings, how verdicts and
// details come back, and how missing arguments, translation and the facade fail.
#include "facade_desktop/anti_phishing/stable_facade/plain_url_analyzer.h"
#include "facade_desktop/anti_phishing/stable_facade/plain_url_analyzer_factory.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/optional.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "tests/support/stable_analyzer_factory_tests.h"
#include "wz/anti_phishing/stable_facade.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests {
namespace {

using anti_phishing::stable_facade::IPlainUrlAnalyzer;
using anti_phishing::stable_facade::IPlainUrlAnalyzerFactory;
using anti_phishing::stable_facade::MatchDetail;
using anti_phishing::stable_facade::PlainUrlAnalyzerOptions;
using anti_phishing::stable_facade::StableProtectionMode;
using anti_phishing::stable_facade::UrlAnalysisResult;
using anti_phishing::stable_facade::UrlVerdict;
using anti_phishing::stable_facade::VerdictSource;
using anti_phishing_facade::DatabaseRecordInfo;
using anti_phishing_facade::DetectSource;
using anti_phishing_facade::PlainUrlAnalyzerSettings;
using anti_phishing_facade::Verdict;
using anti_phishing_facade::VerdictDetails;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Puts the stable factory over a fake facade and follows both directions of the translation. On
// the way in, a stable mode becomes the facade's settings, which the fake facade records. On the
// way back, the fake analyzer gives the answer a test has set, and the stable analyzer turns its
// verdict, source and record into the stable result. The tests here cover modes and verdicts; a
// shared typed suite, instantiated at the end through a traits structure, runs over the same
// fakes.
constexpr auto AnalyzerFailure = static_cast<oxa::result_t>(0x8000004BU);
constexpr const char* Url = "http://phishing.example.com/";
// NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may pass it
constexpr auto ModeAboveKnown = static_cast<StableProtectionMode>(5);
// NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a source that no analyzer gives
constexpr auto UnknownSource = static_cast<DetectSource>(7);

// Settings are compared as text, so that a mismatch prints readable values and the record of calls
// stays a plain list of strings.
std::string Describe(const PlainUrlAnalyzerSettings& settings)
{
    return "{mode " + std::to_string(settings.mode) + ", statistics " + std::to_string(settings.sendStatistics) +
           ", cloud " + std::to_string(settings.requestCloud) + "}";
}

// What the facade's analyzer answers through slot 5.
struct Answer
{
    oxa::result_t code = oxa::result::Ok;
    Verdict verdict;
    // Empty when the facade has no database record to tell of; the details then stay as the caller
    // handed them in.
    std::optional<DatabaseRecordInfo> record;
};

// Answers only the call with details. The other two give NotImplemented, so an adapter that
// strayed to them would fail the tests and leave nothing in the list of asked URLs.
class FakeAnalyzer final : public host::HostObject<anti_phishing_facade::IPlainUrlAnalyzer>
{
public:
    oxa::result_t GetVerdict(const char* /*url*/, Verdict* /*verdict*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetVerdictWithMissedDetect(const char* /*url*/, http::IHttpMissedDetect* /*missedDetect*/,
                                             Verdict* /*verdict*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetVerdictWithDetails(const char* url, Verdict* verdict, VerdictDetails* details) noexcept override
    {
        // Noted before the failure check, so that a failed call counts as asked too.
        asked.emplace_back(url);
        // What the caller hands in: nothing decided, details reset.
        givenEmpty = givenEmpty && *verdict == Verdict{} && *details == VerdictDetails{};
        // A failing answer leaves both out-parameters as they were; the answer's verdict and
        // record are then ignored.
        if (oxa::Failed(answer.code)) {
            return answer.code;
        }
        *verdict = answer.verdict;
        if (answer.record) {
            details->databaseRecord.emplace(*answer.record);
        }
        return oxa::result::Ok;
    }

    Answer answer;
    std::vector<std::string> asked;
    // Turns false at the first call that brings in a verdict or details already filled, and stays
    // so, because each call joins its own check to the earlier ones.
    bool givenEmpty = true;
};

// Hands out its one analyzer member from every successful Create, so a test can set the answer
// before or after the stable analyzer is made.
class FakeFacade final : public host::HostObject<anti_phishing_facade::IPlainUrlAnalyzerFactory3>
{
public:
    oxa::result_t Create(const PlainUrlAnalyzerSettings* settings,
                         anti_phishing_facade::IPlainUrlAnalyzer** made) noexcept override
    {
        asked.push_back(Describe(*settings));
        if (oxa::Failed(failure)) {
            return failure;
        }
        // The caller receives a reference of its own and will release it; without this the count
        // of the member would fall too low.
        analyzer.AddRef();
        *made = &analyzer;
        return oxa::result::Ok;
    }

    FakeAnalyzer analyzer;
    // While this holds a failure, Create still records the settings but makes no analyzer and
    // leaves the out-pointer alone.
    oxa::result_t failure = oxa::result::Ok;
    std::vector<std::string> asked;
};

// Tells the shared suite which factory, interfaces, options and fake to use. The names are those
// the suite looks up, so renaming one breaks its build.
struct AntiPhishingStableFacade
{
    using Factory = anti_phishing::stable_facade::PlainUrlAnalyzerFactory;
    using IFactory = IPlainUrlAnalyzerFactory;
    using IAnalyzer = IPlainUrlAnalyzer;
    using Options = PlainUrlAnalyzerOptions;
    using IFacadeFactory = anti_phishing_facade::IPlainUrlAnalyzerFactory3;
    using IFacadeAnalyzer = anti_phishing_facade::IPlainUrlAnalyzer;
    using FakeFacade = tests::FakeFacade;

    static Options SomeOptions()
    {
        return {StableProtectionMode::DatabaseAndCloud};
    }
    // The mode is 5, cast from a plain number, to stand for a caller that passes a value the
    // translation has no row for.
    static Options OutsideTheModeTable()
    {
        return {ModeAboveKnown};
    }
};

using StableFacadeTest = test::StableAnalyzerFactory<AntiPhishingStableFacade>;

struct ModeCase
{
    StableProtectionMode stable;
    std::uint32_t facade;
};

class StableModes : public StableFacadeTest, public ::testing::WithParamInterface<ModeCase>
{};

TEST_P(StableModes, BecomeTheFacadesModeWithStatisticsAndCloudRequests)
{
    const auto& [stable, facade] = GetParam();
    const PlainUrlAnalyzerOptions options{stable};
    oxa::objptr_t<IPlainUrlAnalyzer> analyzer;

    ASSERT_EQ(Factory()->Create(&options, analyzer.Receive()), oxa::result::Ok);

    EXPECT_TRUE(analyzer);
    // Statistics and cloud requests are 1 in every row, even for DatabaseOnly, whose expected text
    // is mode 0, statistics 1, cloud 1. The mode alone varies.
    EXPECT_THAT(m_facade.asked, ElementsAre(Describe(PlainUrlAnalyzerSettings{facade, 1, 1})));
}

// The facade's numbers, 0, 4, 5, 6 and 2, do not follow the order of the stable modes listed here,
// so each pair is spelled out. A new mode is tested only once it has a row.
INSTANTIATE_TEST_SUITE_P(EveryMode, StableModes,
                         ::testing::Values(ModeCase{StableProtectionMode::DatabaseOnly, 0},
                                           ModeCase{StableProtectionMode::CloudCacheOnly, 4},
                                           ModeCase{StableProtectionMode::Cloud, 5},
                                           ModeCase{StableProtectionMode::DatabaseAndCloudCache, 6},
                                           ModeCase{StableProtectionMode::DatabaseAndCloud, 2}));

using AnalysisCase = test::StableAnalysisCase<Answer, UrlAnalysisResult>;

// An empty source or detail stands for a field that the analysis must leave unset.
UrlAnalysisResult Result(UrlVerdict verdict, std::optional<VerdictSource> source, std::optional<MatchDetail> detail)
{
    return test::StableResult<UrlAnalysisResult>(verdict, source, detail);
}

class StableAnalysis : public StableFacadeTest, public ::testing::WithParamInterface<AnalysisCase>
{};

// The caller's result starts with every field set, so that each one the analysis leaves empty shows.
TEST_P(StableAnalysis, TranslatesTheVerdict)
{
    const auto& [what, answer, expected] = GetParam();
    m_facade.analyzer.answer = answer;
    const auto analyzer = Analyzer();
    UrlAnalysisResult result = Result(UrlVerdict::Phishing, VerdictSource::Cloud, MatchDetail{1, 2, true});

    ASSERT_EQ(analyzer->GetVerdict(Url, &result), oxa::result::Ok);

    EXPECT_EQ(test::Describe(result), test::Describe(expected));
    EXPECT_THAT(m_facade.analyzer.asked, ElementsAre(Url));
    // The stable analyzer must pass in a fresh verdict and reset details, and not the caller's
    // filled result.
    EXPECT_TRUE(m_facade.analyzer.givenEmpty);
}

// Verdict 1 with record 77 and 88 becomes Phishing with a detail of 77, 88 and false. Verdict 0 is
// Clean, but keeps its source only for Database and Cloud; with Heuristic the source is left
// empty. A default verdict becomes NoVerdict. The last argument names each test after its row,
// which is why those names are unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryVerdict, StableAnalysis,
    ::testing::Values(AnalysisCase{"database_phishing",
                                   {oxa::result::Ok, {1, DetectSource::Database}, DatabaseRecordInfo{77, 88}},
                                   Result(UrlVerdict::Phishing, VerdictSource::Database, MatchDetail{77, 88, false})},
                      AnalysisCase{"database_white",
                                   {oxa::result::Ok, {0, DetectSource::Database}, DatabaseRecordInfo{5, 6}},
                                   Result(UrlVerdict::Clean, VerdictSource::Database, MatchDetail{5, 6, false})},
                      AnalysisCase{"cloud_phishing",
                                   {oxa::result::Ok, {1, DetectSource::Cloud}, std::nullopt},
                                   Result(UrlVerdict::Phishing, VerdictSource::Cloud, std::nullopt)},
                      AnalysisCase{"cloud_clean",
                                   {oxa::result::Ok, {0, DetectSource::Cloud}, std::nullopt},
                                   Result(UrlVerdict::Clean, VerdictSource::Cloud, std::nullopt)},
                      // A page the user opened after the engine blocked it: the white list answers the engine's
                      // source.
                      AnalysisCase{"white_listed_after_the_engine",
                                   {oxa::result::Ok, {0, DetectSource::Heuristic}, std::nullopt},
                                   Result(UrlVerdict::Clean, std::nullopt, std::nullopt)},
                      AnalysisCase{"nothing_decided",
                                   {oxa::result::Ok, {}, std::nullopt},
                                   Result(UrlVerdict::NoVerdict, std::nullopt, std::nullopt)}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST_F(StableFacadeTest, AFailedAnalysisLeavesTheResultAlone)
{
    const auto analyzer = Analyzer();
    const UrlAnalysisResult untouched = Result(UrlVerdict::Clean, VerdictSource::Database, MatchDetail{1, 2, true});
    // Two ways to fail. In the first the facade itself fails, and its code comes back as it is. In
    // the second the facade succeeds with source 7, which has no stable counterpart, and the
    // translation ends in FailedPrecondition.
    for (const Answer& answer : {Answer{AnalyzerFailure, {}, {}}, Answer{oxa::result::Ok, {1, UnknownSource}, {}}}) {
        m_facade.analyzer.answer = answer;
        UrlAnalysisResult result = untouched;

        const oxa::result_t expected = oxa::Failed(answer.code) ? answer.code : FailedPrecondition;
        EXPECT_EQ(analyzer->GetVerdict(Url, &result), expected);
        // The caller's result may be written only after the whole translation has succeeded; a
        // half-filled one would differ from the copy here.
        EXPECT_EQ(test::Describe(result), test::Describe(untouched));
    }
    // One error per failure, in the order of the loop: the facade's code first, then the exception
    // raised for the unknown source.
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("0x8000004b"), HasSubstr("RuntimeError - Invalid argument")));
}

TEST_F(StableFacadeTest, AnalysisNeedsAUrlAndAResult)
{
    const auto analyzer = Analyzer();
    UrlAnalysisResult result;

    EXPECT_EQ(analyzer->GetVerdict(nullptr, &result), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdict(Url, nullptr), FailedPrecondition);
    // Both arguments are checked before the facade is called, so neither attempt reaches the
    // analyzer.
    EXPECT_THAT(m_facade.analyzer.asked, IsEmpty());
}

} // namespace
} // namespace wz::tests

namespace wz::test {
// Stands in the suite's own namespace because the macro builds on names that the suite's
// registration declared there.
INSTANTIATE_TYPED_TEST_SUITE_P(AntiPhishing, StableAnalyzerFactory, tests::AntiPhishingStableFacade);
} // namespace wz::test
