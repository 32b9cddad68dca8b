/*
 * Checks the two URL categorizers of the facade, one that may ask the cloud and one that reads the
 * cache alone. The first group of tests runs over the cloud road, counts the lookups that reach
 * the cloud and reads the traces, and there a cloud lookup has to come first for the cache to have
 * an answer. The second group scripts the analyzer and the normalizer instead, so that it can fail
 * one step at a time and see which mode and URL each categorizer passes on. Creation failures
 * arrive as exceptions, lookup failures as result codes.
 */
#include "cloud_categorizer_test_host.h"
#include "facade_desktop/categorization/cloud/cloud_categorizers.h"
#include "internal/oxa/exception.h"
#include "oxa/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {
namespace {

using ::testing::ElementsAre;

// The start of the cache categorizer's trace lines. The tests compare whole lines, so this text
// and the spacing after it have to match to the character.
constexpr const char* CacheCategorizer =
    "wz::categorization::web_content_categorizer_facade::UrlCategorizerCloudCache::GetVerdict";

using UrlCategorizerCloudTest = CloudCategorizerTest;

TEST_F(UrlCategorizerCloudTest, AsksTheCloudAndNamesItsCategoriesInItsOrder)
{
    const auto categorizer = facade::CreateUrlCategorizerCloud(Locator());
    EXPECT_EQ(Lookup(*categorizer, CategorizedUrl), Present({{}, {FromCloud(7), FromCloud(3)}, {}}));
    EXPECT_EQ(m_road.cloud.Lookups(), 1U);
}

TEST_F(UrlCategorizerCloudTest, AnswersAUrlKnownWithoutCategoriesAsPresentAndEmpty)
{
    // This lookup has to come before the one in the cache below, which never asks the cloud and
    // would miss without it.
    const auto cloud = facade::CreateUrlCategorizerCloud(Locator());
    EXPECT_EQ(Lookup(*cloud, PlainUrl), Present({}));

    const auto cache = facade::CreateUrlCategorizerCloudCache(Locator());
    // Present({}) is not the same as a default OptionalVerdict: the flag says the URL is known,
    // and the empty lists say that it has no categories.
    EXPECT_EQ(Lookup(*cache, PlainUrl), Present({}));
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                ::testing::Contains(std::string(CacheCategorizer) +
                                    ": Cache hit, verdict: whitelistedReasons {  }, conclusiveCategories {  }, "
                                    "possibleCategories {  }  url: " +
                                    PlainUrl));
}

TEST_F(UrlCategorizerCloudTest, ReadsOnlyTheCacheAndTellsMissesFromHits)
{
    // As the caller wrote it: the service normalizes it.
    const std::string url = "HTTP://News.Example.COM/today";
    const auto cache = facade::CreateUrlCategorizerCloudCache(Locator());
    // A miss is no failure: the lookup succeeds and the verdict is absent. The zero below shows
    // that the miss was not passed on to the cloud.
    EXPECT_EQ(Lookup(*cache, url), OptionalVerdict{});
    EXPECT_EQ(m_road.cloud.Lookups(), 0U);

    const auto cloud = facade::CreateUrlCategorizerCloud(Locator());
    // Fills the cache. The hit below uses the other spelling of the URL, so it also shows that
    // both lead to the same cached answer.
    Lookup(*cloud, CategorizedUrl);
    EXPECT_EQ(Lookup(*cache, url), Present({{}, {FromCloud(7), FromCloud(3)}, {}}));
    // Still the one lookup made by the cloud categorizer, so the hit came from the cache.
    EXPECT_EQ(m_road.cloud.Lookups(), 1U);

    // Other traces may stand between these two, and their order is not checked. Both name the URL
    // as the caller wrote it, not in its normalized form.
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                ::testing::IsSupersetOf({std::string(CacheCategorizer) + ": Cache miss url: " + url,
                                         std::string(CacheCategorizer) +
                                             ": Cache hit, verdict: whitelistedReasons {  }, conclusiveCategories { "
                                             "{ Cloud, 7 }, { Cloud, 3 } }, possibleCategories {  }  url: " +
                                             url}));
}

TEST_F(UrlCategorizerCloudTest, IsNotMadeWithoutTheFactory)
{
    host::CoreServices bare;
    // With the normalization service in place, the analyzer factory is what the creation lacks, so
    // NotFound speaks of the factory.
    bare.locator.Publish<app_core::IUrlNormalizationService>(&m_road.urlNormalization);
    for (const auto& create : {facade::CreateUrlCategorizerCloud, facade::CreateUrlCategorizerCloudCache}) {
        try {
            create(&bare.locator);
            // Reached when the creation returns instead of throwing. An exception of another type
            // is not caught here and fails the test through the framework.
            ADD_FAILURE() << "made without a category analyzer factory";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        }
    }
}

using UrlCategorizerScriptedTest = ScriptedCloudTest;

TEST_F(UrlCategorizerScriptedTest, AsksInTheModeOfEachCategorizerWithTheUrlInTheCloudsForm)
{
    m_categories.answer = {wcc::Status::Categorized, {9}, true};
    const auto cloud = facade::CreateUrlCategorizerCloud(Locator());
    const auto cache = facade::CreateUrlCategorizerCloudCache(Locator());
    // The cloud categorizer goes first, which fixes the order of the modes expected below.
    for (const auto& categorizer : {cloud, cache}) {
        OptionalVerdict verdict;
        EXPECT_EQ(categorizer->GetVerdict(u"HTTP://News.Example.COM/Today", verdict), oxa::result::Ok);
        EXPECT_EQ(verdict, Present({{}, {FromCloud(9)}, {}}));
    }

    EXPECT_THAT(m_categories.modes,
                ElementsAre(url_reputation::AnalyzerMode::CacheAndCloud, url_reputation::AnalyzerMode::CacheOnly));
    EXPECT_THAT(m_categories.asked, ElementsAre(u"http://news.example.com/Today", u"http://news.example.com/Today"));
    // The normalizer gets the caller's text unchanged, once for each lookup, so the second
    // categorizer does not reuse the result of the first.
    const NormalizationProbe::Call asked{"HTTP://News.Example.COM/Today", 1, app_core::CanonicalUrlForm};
    EXPECT_THAT(m_urlNormalization.calls, ElementsAre(asked, asked));
}

// One scripted answer with the verdict expected from each categorizer. The two are kept apart so
// that a case can expect different verdicts for the same answer.
struct AnswerCase
{
    const char* name;
    wcc::Response answer;
    OptionalVerdict cloud;
    OptionalVerdict cache;

    // The test framework finds this by argument lookup and shows the name of the case in place of
    // its bytes.
    friend void PrintTo(const AnswerCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class UrlCategorizerAnswers : public ScriptedCloudTest, public ::testing::WithParamInterface<AnswerCase>
{};

TEST_P(UrlCategorizerAnswers, TurnAnswersIntoVerdicts)
{
    m_categories.answer = GetParam().answer;
    using Create = oxa::objptr_t<facade::IUrlCategorizer2> (*)(oxa::IServiceLocator*);
    // The pair type is spelled out because the loop needs one element type for the list, and
    // Create turns each function name into a pointer.
    for (const auto& [create, expected] :
         {std::pair<Create, OptionalVerdict>{facade::CreateUrlCategorizerCloud, GetParam().cloud},
          std::pair<Create, OptionalVerdict>{facade::CreateUrlCategorizerCloudCache, GetParam().cache}}) {
        // Starts as a present verdict with entries of its own, so that a categorizer which leaves
        // it untouched, or adds to it, fails the comparison.
        OptionalVerdict verdict{1, {{facade::WhitelistReason::Cloud}, {FromCloud(1)}, {}}};
        EXPECT_EQ(create(Locator())->GetVerdict(u"http://a.example.com/", verdict), oxa::result::Ok);
        EXPECT_EQ(verdict, expected);
    }
}

// The flag that ends each answer decides presence: with false, category 7 is dropped and the
// verdict is absent. With true, Uncategorized gives a present, empty verdict even though 7 is
// listed, and Categorized turns 7, 3, 7 into three entries, keeping order and duplicate.
INSTANTIATE_TEST_SUITE_P(
    Answers, UrlCategorizerAnswers,
    ::testing::Values(AnswerCase{"Unknown", {wcc::Status::Categorized, {7}, false}, {}, {}},
                      AnswerCase{"Uncategorized", {wcc::Status::Uncategorized, {7}, true}, Present({}), Present({})},
                      AnswerCase{"Categorized",
                                 {wcc::Status::Categorized, {7, 3, 7}, true},
                                 Present({{}, {FromCloud(7), FromCloud(3), FromCloud(7)}, {}}),
                                 Present({{}, {FromCloud(7), FromCloud(3), FromCloud(7)}, {}})}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(UrlCategorizerScriptedTest, FailsWithTheCodeOfTheStepThatFailed)
{
    const auto cloud = facade::CreateUrlCategorizerCloud(Locator());
    const auto cache = facade::CreateUrlCategorizerCloudCache(Locator());
    // Two different codes, so that each expectation shows which step the failure came from.
    const auto lookupFailure = static_cast<oxa::result_t>(0x80000221);
    const auto normalizationFailure = static_cast<oxa::result_t>(0x80000046);

    m_categories.analyzeAnswer = lookupFailure;
    for (const auto& categorizer : {cloud, cache}) {
        OptionalVerdict verdict;
        EXPECT_EQ(categorizer->GetVerdict(u"http://a.example.com/", verdict), lookupFailure);
    }

    // The analyzer works again, so the failure below can come from the normalizer alone.
    m_categories.analyzeAnswer = oxa::result::Ok;
    m_urlNormalization.failure = normalizationFailure;
    for (const auto& categorizer : {cloud, cache}) {
        OptionalVerdict verdict;
        EXPECT_EQ(categorizer->GetVerdict(u"http://a.example.com/", verdict), normalizationFailure);
    }
    // Both calls stem from the first loop. A failed normalization ends the lookup before the
    // analyzer is asked, otherwise there would be four.
    EXPECT_EQ(m_categories.asked.size(), 2U);
}

TEST_F(UrlCategorizerScriptedTest, IsNotMadeWhenItsAnalyzerOrNormalizerIsNot)
{
    const auto creationFailure = static_cast<oxa::result_t>(0x8000006B);
    // The factory's own code has to reach the caller in the exception, not be replaced by a
    // general one.
    m_categories.createAnswer = creationFailure;
    for (const auto& create : {facade::CreateUrlCategorizerCloud, facade::CreateUrlCategorizerCloudCache}) {
        try {
            create(Locator());
            ADD_FAILURE() << "made without an analyzer";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), creationFailure);
        }
    }

    m_categories.createAnswer = oxa::result::Ok;
    // The factory now reports success but hands out no analyzer, which the creation has to notice
    // by itself and report as NotFound.
    m_categories.handOutNothing = true;
    for (const auto& create : {facade::CreateUrlCategorizerCloud, facade::CreateUrlCategorizerCloudCache}) {
        try {
            create(Locator());
            ADD_FAILURE() << "made with an analyzer that is not there";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        }
    }

    // The factory is whole again, and the new locator offers it without a normalization service,
    // so that service is the one thing missing.
    m_categories.handOutNothing = false;
    host::CoreServices noNormalization;
    noNormalization.locator.Publish<wcc::ICloudAnalyzerFactory>(&m_categories);
    for (const auto& create : {facade::CreateUrlCategorizerCloud, facade::CreateUrlCategorizerCloudCache}) {
        try {
            create(&noNormalization.locator);
            ADD_FAILURE() << "made without the URL normalization service";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        }
    }
}

} // namespace
} // namespace wz::test
