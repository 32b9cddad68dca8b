/*
 * Checks URL lookups made through the facade: the source mask picks among the local engine, the
 * cloud cache and the cloud, and their answers become one optional verdict, merged, sorted and
 * filtered. The fixture gives the engine its answer for one site, and tests add or replace answers
 * in `m_core.state.urls` before they look anything up. The counters of `m_road.cloud` show whether
 * a lookup got as far as the cloud. A categorizer keeps the filter that its facade had when it was
 * made, and a sink, if given, hears the engine's findings through that same filter.
 */
#include "facade_test_host.h"
#include "host/service_locator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace wz::test {
namespace {

// Serves both as the engine's failure and as the sink's answer; in either role it has to arrive
// unchanged.
constexpr oxa::result_t CoreFailure = static_cast<oxa::result_t>(0x80000046);

using Reason = ConclusiveCategoryReason;

// googletest builds a new fixture for each test, so a test may overwrite the engine's answer for
// `SiteUrl` without affecting the others.
class UrlCategorizerTest : public FacadeTest
{
protected:
    UrlCategorizerTest()
    {
        // The engine's category 7, and the finance engine's 16 for a site of kind 2.
        m_core.state.urls[SiteUrl] = CoreVerdict({{7, CoreUrlDatabase}, {16, CoreUrlDatabase}});
    }
};

TEST_F(UrlCategorizerTest, MergesTheSourcesOfItsMaskAndFiltersThem)
{
    const auto made = ConstructedFacade();

    // Nothing has asked the cloud about this site yet, so its cache has no answer.
    EXPECT_EQ(Lookup(*UrlCategorizer(*made, facade::source::CloudCache), SiteUrl), Absent);
    // Taken as a baseline, so that only the lookups made from here on are counted.
    const std::size_t lookups = m_road.cloud.Lookups();
    // The engine gives 7 and 16, the cloud 3 and 7. Both 7s stay because their reasons differ; the
    // order is by category first, with UrlDatabase before Cloud within the same category.
    EXPECT_EQ(Lookup(*UrlCategorizer(*made, facade::source::Local | facade::source::Cloud), SiteUrl),
              Present(VerdictOf({Conclusive(3, Reason::Cloud), Conclusive(7, Reason::UrlDatabase),
                                 Conclusive(7, Reason::Cloud), Conclusive(16, Reason::UrlDatabase)})));
    EXPECT_EQ(m_road.cloud.Lookups(), lookups + 1);

    // The cache now holds the cloud's answer alone: the engine's 7 and 16 from the merged verdict
    // did not get into it.
    EXPECT_EQ(Lookup(*UrlCategorizer(*made, facade::source::CloudCache), SiteUrl),
              Present(VerdictOf({Conclusive(3, Reason::Cloud), Conclusive(7, Reason::Cloud)})));
    // The same category and reason from the cache and from the cloud stands once.
    EXPECT_EQ(Lookup(*UrlCategorizer(*made, facade::source::CloudCache | facade::source::Cloud), SiteUrl),
              Present(VerdictOf({Conclusive(3, Reason::Cloud), Conclusive(7, Reason::Cloud)})));
    // Still one lookup in total. Even the mask with Cloud was served without asking again, because
    // the answer was already cached.
    EXPECT_EQ(m_road.cloud.Lookups(), lookups + 1);

    // Listed out of order: the facade sorts its list before it searches it.
    const auto filtered = ConstructedFacade(FilterOf({16, 7}));
    EXPECT_EQ(Lookup(*UrlCategorizer(*filtered, facade::source::Local | facade::source::Cloud), SiteUrl),
              Present(VerdictOf({Conclusive(7, Reason::UrlDatabase), Conclusive(7, Reason::Cloud),
                                 Conclusive(16, Reason::UrlDatabase)})));
}

TEST_F(UrlCategorizerTest, KeepsTheSettingsItWasMadeWith)
{
    const auto made = ConstructedFacade(FilterOf({3}));
    const auto before = UrlCategorizer(*made, facade::source::Local);
    // Replaces the facade's filter between the two categorizers. If `before` followed the change,
    // it would show 16 instead of an empty verdict.
    ASSERT_EQ(oxa::query_interface_cast<facade::IConstruct>(made.Get())->Construct(FilterOf({16})), oxa::result::Ok);
    const auto after = UrlCategorizer(*made, facade::source::Local);

    // Filtered to nothing, the verdict is still there: the engine knew the URL.
    EXPECT_EQ(Lookup(*before, SiteUrl), Present(VerdictOf({})));
    EXPECT_EQ(Lookup(*after, SiteUrl), Present(VerdictOf({Conclusive(16, Reason::UrlDatabase)})));
}

TEST_F(UrlCategorizerTest, IsAbsentWhenNoSourceHasACategory)
{
    const auto made = ConstructedFacade();
    // No source has a category for either URL, so the result is Absent. That differs from an empty
    // verdict that is Present, which is what remains when the filter removes everything the engine
    // found.
    const auto categorizer = UrlCategorizer(*made, facade::source::All);

    EXPECT_EQ(Lookup(*categorizer, PlainUrl), Absent);
    EXPECT_EQ(Lookup(*categorizer, PageUrl), Absent);
}

TEST_F(UrlCategorizerTest, CarriesTheEnginesWhiteListingAndItsPossibleCategories)
{
    // No conclusive category at all: a possible one and the white-listing are enough to make the
    // verdict Present.
    m_core.state.urls[PlainUrl] = CoreVerdict({}, {{40, CorePossibleHeuristic}}, true);
    const auto made = ConstructedFacade();

    EXPECT_EQ(
        Lookup(*UrlCategorizer(*made, facade::source::Local | facade::source::Cloud), PlainUrl),
        Present(VerdictOf({}, {Possible(40, PossibleCategoryReason::Heuristic)}, {WhitelistReason::UrlDatabase})));
}

TEST_F(UrlCategorizerTest, GivesTheEngineTheUrlAsItCame)
{
    const auto made = ConstructedFacade();
    facade::OptionalVerdict verdict;

    ASSERT_EQ(UrlCategorizer(*made, facade::source::Local)->GetVerdict(u"HTTP://Site.Example.COM/\u00C4?Q=1", verdict),
              oxa::result::Ok);
    // Only the encoding changes, from UTF-16 to UTF-8. The capitals, the path and the query reach
    // the engine untouched, so no normalizing happens before it is asked.
    EXPECT_EQ(m_core.state.categorized, std::vector<std::string>{"HTTP://Site.Example.COM/\xC3\x84?Q=1"});
}

TEST_F(UrlCategorizerTest, FailsWithTheFirstFailingSourceAndAsksNoMore)
{
    m_core.state.categorizeFailure = CoreFailure;
    const auto made = ConstructedFacade();
    const auto categorizer = UrlCategorizer(*made, facade::source::All);
    // Both counters are read before the lookup and must not move. The engine is therefore asked
    // before the cloud, and its failure ends the lookup although the mask names every source.
    const std::size_t lookups = m_road.cloud.Lookups();
    const std::size_t asked = m_road.cloud.AskedUrls().size();

    facade::OptionalVerdict verdict;
    EXPECT_EQ(categorizer->GetVerdict(Wide(SiteUrl), verdict), CoreFailure);
    EXPECT_EQ(m_road.cloud.Lookups(), lookups);
    EXPECT_EQ(m_road.cloud.AskedUrls().size(), asked);
}

TEST_F(UrlCategorizerTest, FailsWithTheNormalizersCodeOnceTheVerdictIsMerged)
{
    RefusingNormalizer refusing;
    host::ServiceLocator own(Locator());
    own.Publish<app_core::IUrlTextNormalizer>(&refusing);
    {
        // The inner scope destroys the facade before the locator and the normalizer it was given.
        const auto made = ConstructedFacade(NoFilter(), &own);
        facade::OptionalVerdict verdict;

        EXPECT_EQ(UrlCategorizer(*made, facade::source::Local)->GetVerdict(Wide(SiteUrl), verdict),
                  RefusingNormalizer::Refusal);
        // The refusal comes after the merge, so the caller gets the failure code together with a
        // complete verdict.
        EXPECT_EQ(verdict,
                  Present(VerdictOf({Conclusive(7, Reason::UrlDatabase), Conclusive(16, Reason::UrlDatabase)})));
    }
}

TEST_F(UrlCategorizerTest, TellsItsSinkWhatTheEngineFoundAsTheFacadeFiltersIt)
{
    m_core.state.urls[PageUrl] = CoreVerdict({{16, CoreUrlDatabase}});
    // Replaces the fixture's answer. With the filter {7, 30} the 16 is dropped and the repeated 7
    // is heard once, while 30 passes as a possible category.
    m_core.state.urls[SiteUrl] =
        CoreVerdict({{16, CoreUrlDatabase}, {7, CoreUrlDatabase}, {7, CoreUrlDatabase}}, {{30, CorePossibleHeuristic}});
    const auto made = ConstructedFacade(FilterOf({7, 30}));
    const auto categorizer = UrlCategorizer(*made, facade::source::Local, &m_events);

    Lookup(*categorizer, SiteUrl);
    Lookup(*categorizer, PageUrl);
    // From here on the sink itself fails. The third event is heard with the same contents as the
    // first, and only the answer to it differs.
    m_events.answer = CoreFailure;
    Lookup(*categorizer, SiteUrl);

    const std::vector<HeardEvent> expected{
        {u"http://site.example.com/",
         VerdictOf({Conclusive(7, Reason::UrlDatabase)}, {Possible(30, PossibleCategoryReason::Heuristic)})},
        {u"http://page.example.com/news", VerdictOf({})},
        {u"http://site.example.com/",
         VerdictOf({Conclusive(7, Reason::UrlDatabase)}, {Possible(30, PossibleCategoryReason::Heuristic)})},
    };
    EXPECT_EQ(m_events.heard, expected);
    // What the sink returns is handed back to the core for each event, failures included.
    EXPECT_EQ(m_core.state.eventAnswers, (std::vector<oxa::result_t>{oxa::result::Ok, oxa::result::Ok, CoreFailure}));
}

TEST_F(UrlCategorizerTest, MakesNoSinkForTheCoreWithoutOne)
{
    const auto made = ConstructedFacade();
    UrlCategorizer(*made, facade::source::Local);
    UrlCategorizer(*made, facade::source::Local, &m_events);

    // One entry for each categorizer the core created, in order. Without a sink the core is given
    // none, rather than one that does nothing.
    EXPECT_EQ(m_core.state.categorizersWithEvents, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace wz::test
