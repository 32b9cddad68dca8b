/*
 * Drives page sessions from creation to verdict against a core whose answers the tests set
 * beforehand in `m_core.state`. A session takes the core's answer for the page when its mask has
 * Local and the cached cloud answer when it has CloudCache, then filters the result. If categories
 * remain, they are stored under the page's normalized URL. A Local lookup of that URL merges the
 * stored categories into its own answer, which is how the tests see what was kept. The fixture
 * replaces the clock as well, because eviction goes by uptime.
 */
#include "facade_test_host.h"
#include "host/service_locator.h"
#include "internal/platform/clock.h"
#include "oxa/tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::test {
namespace {

// Getting exactly this value back shows that the session passes the core's code on instead of
// replacing it with a general one.
constexpr oxa::result_t CoreFailure = static_cast<oxa::result_t>(0x80000046);

using Reason = ConclusiveCategoryReason;

class SessionTest : public FacadeTest
{
protected:
    // The cache orders its entries by the uptime of their last use.
    void Later()
    {
        // Without a step between two uses their uptimes would be equal, and which entry is the
        // oldest would be undecided.
        m_uptimeMs += 1000;
    }

    // Asks the cloud itself, so that its cache knows `url` from now on.
    void Prime(facade::IWebContentCategorizer2& made, const std::string& url)
    {
        Lookup(*UrlCategorizer(made, facade::source::Cloud), url);
    }

    // Must stay declared before `m_clock`, whose callback reads it: members are destroyed in
    // reverse order, so the override goes before the counter does.
    std::atomic<std::uint64_t> m_uptimeMs{30'000};
    const oxa::platform::ClockOverride m_clock{{}, [this] { return m_uptimeMs.load(); }};
};

TEST_F(SessionTest, WhatAPageShowedServesLookupsOfItsUrlUntilOtherPagesPushItOut)
{
    // The core is keyed by the URL exactly as the page request spells it, while the lookups below
    // use `PageUrl`. They can meet only if the cache stores the page under its normalized URL.
    m_core.state.pages["HTTP://Page.Example.COM/News"] = CoreVerdict({{9, CoreHeuristic}});
    const auto made = ConstructedFacade();
    const auto categorizer = UrlCategorizer(*made, facade::source::Local);
    const auto session = Session(*made, PageRequest("HTTP://Page.Example.COM/News", facade::source::Local));
    // Creating a session stores nothing; the entry appears once the verdict has been read.
    EXPECT_EQ(Lookup(*categorizer, PageUrl), Absent);

    const auto found = VerdictOf({Conclusive(9, Reason::Heuristic)});
    EXPECT_EQ(PageVerdict(*session), found);
    // The core has no entry for this URL in `state.urls`, so the categories can come only from
    // what the session stored.
    EXPECT_EQ(Lookup(*categorizer, PageUrl), Present(found));

    // The first page was last used at uptime 30,000. The others follow at 31,000 up to 130,000, so
    // it is the least recently used entry and the first to go when the cache runs out of room.
    for (int page = 0; page < 100; ++page) {
        Later();
        const std::string url = "http://page" + std::to_string(page) + ".example.com/";
        m_core.state.pages[url] = CoreVerdict({{9, CoreHeuristic}});
        PageVerdict(*Session(*made, PageRequest(url, facade::source::Local)));
    }
    EXPECT_EQ(Lookup(*categorizer, PageUrl), Absent);
}

TEST_F(SessionTest, WhatTheCacheAddsIsNeitherSortedNorFilteredAgain)
{
    m_core.state.pages[PageUrl] = CoreVerdict({{3, CoreHeuristic}});
    // The engine lists 7 before 3 for the URL, and the page stores its own 3 in the cache while
    // there is no filter yet.
    m_core.state.urls[PageUrl] = CoreVerdict({{7, CoreUrlDatabase}, {3, CoreHeuristic}});
    const auto made = ConstructedFacade();
    PageVerdict(*Session(*made, PageRequest(PageUrl, facade::source::Local)));
    // A second Construct changes the filter for categorizers made later but leaves the cache as it
    // is. The engine's 3 is now filtered out, leaving 7, and the cache's 3 is appended after that.
    // Sorting again would put 3 first, and filtering again would drop it.
    ASSERT_EQ(oxa::query_interface_cast<facade::IConstruct>(made.Get())->Construct(FilterOf({7})), oxa::result::Ok);

    EXPECT_EQ(Lookup(*UrlCategorizer(*made, facade::source::Local), PageUrl),
              Present(VerdictOf({Conclusive(7, Reason::UrlDatabase), Conclusive(3, Reason::Heuristic)})));
}

TEST_F(SessionTest, MergesTheUrlsCloudCategoriesWithTheContentsAndFiltersThem)
{
    // Category 3 is missing from the filter and 4 is listed twice, so the expected verdict shows
    // the removal, the merging of duplicates and the order together.
    m_core.state.pages[SiteUrl] = CoreVerdict({{9, CoreHeuristic}, {3, CoreHeuristic}},
                                              {{4, CorePossibleHeuristic}, {4, CorePossibleHeuristic}}, true);
    const auto made = ConstructedFacade(FilterOf({9, 4, 7}));
    // A session with CloudCache reads only what an earlier cloud lookup left behind, so without
    // this step the verdict would lack the cloud's 7.
    Prime(*made, SiteUrl);
    const auto session = Session(*made, PageRequest(SiteUrl, facade::source::Local | facade::source::CloudCache));

    // Whatever the caller's verdict held is replaced.
    auto verdict = VerdictOf({Conclusive(1, Reason::NoReason)}, {Possible(2, PossibleCategoryReason::NoReason)},
                             {WhitelistReason::Cloud});
    // The cloud's 3 and 7 join the page's 9 and 3. The filter drops both 3s, and 7 comes before 9
    // although the page's categories were found by the core and not by the cloud.
    ASSERT_EQ(session->GetVerdict(verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, VerdictOf({Conclusive(7, Reason::Cloud), Conclusive(9, Reason::Heuristic)},
                                 {Possible(4, PossibleCategoryReason::Heuristic)}, {WhitelistReason::UrlDatabase}));
}

TEST_F(SessionTest, WithoutTheLocalEngineReadsTheCloudCacheAndWantsNoContent)
{
    const auto made = ConstructedFacade();
    Prime(*made, SiteUrl);
    const auto session = Session(*made, PageRequest(SiteUrl, facade::source::CloudCache));

    // Starts at 1 so that the expected 0 proves that the session wrote it.
    std::uint8_t wants = 1;
    EXPECT_EQ(session->WantsContent(100, &wants), oxa::result::Ok);
    EXPECT_EQ(wants, 0);
    const std::uint8_t page[] = {'<', 'p', '>'};
    // Content is accepted with Ok even though there is no core session to pass it to.
    EXPECT_EQ(session->AddContent(page, sizeof(page)), oxa::result::Ok);
    const auto cloud = VerdictOf({Conclusive(3, Reason::Cloud), Conclusive(7, Reason::Cloud)});
    EXPECT_EQ(PageVerdict(*session), cloud);
    EXPECT_TRUE(m_core.state.sessions.empty());
    // Has to be checked before the lookup below, because a Local categorizer does request the
    // core.
    EXPECT_EQ(CoreRequests(), 0U);

    // Stored like any page's: a lookup of the engine alone now finds them.
    EXPECT_EQ(Lookup(*UrlCategorizer(*made, facade::source::Local), SiteUrl), Present(cloud));
}

TEST_F(SessionTest, HandsTheCoreTheRequestAndTheContentAsTheyCame)
{
    // The core asks for content, so the session's answer below can be told apart from the 0 that a
    // session without the engine gives.
    m_core.state.wantsContent = 1;
    const auto made = ConstructedFacade();
    auto request = PageRequest("", facade::source::Local);
    // The URL is UTF-16 here and reaches the core as UTF-8: U+00C4 becomes the two bytes C3 84.
    request.url = u"http://site.example.com/\u00C4";
    request.engineText = "engine text";
    request.engineValue = 42;
    request.contentKind = {core::ContentCode::Script, 1};
    const auto session = Session(*made, request, &m_events);
    // A second session without a sink, to show that the core is told about events for each session
    // separately.
    const auto silent = Session(*made, PageRequest(PageUrl, facade::source::Local));

    std::uint8_t wants = 0;
    // False is a result of its own here: it comes back from the core unchanged, neither turned
    // into Ok nor treated as a failure.
    EXPECT_EQ(session->WantsContent(512, &wants), oxa::result::False);
    EXPECT_EQ(wants, 1);
    const std::uint8_t page[] = {'<', 'p', '>'};
    EXPECT_EQ(session->AddContent(page, sizeof(page)), oxa::result::False);

    ASSERT_EQ(m_core.state.sessions.size(), 2U);
    const auto& sent = m_core.state.sessions[0];
    EXPECT_EQ(sent.url, "http://site.example.com/\xC3\x84");
    EXPECT_EQ(sent.engineText, "engine text");
    EXPECT_EQ(sent.engineValue, 42U);
    EXPECT_EQ(sent.kind.code, core::ContentCode::Script);
    EXPECT_EQ(sent.kind.isDocument, 1);
    EXPECT_TRUE(sent.withEvents);
    EXPECT_FALSE(m_core.state.sessions[1].withEvents);
    // One entry, since only the first of the two sessions was asked.
    EXPECT_EQ(m_core.state.wantsAsked, std::vector<std::uint32_t>{512});
    EXPECT_EQ(m_core.state.content, "<p>");
}

TEST_F(SessionTest, StoresOnlyVerdictsWithCategories)
{
    // Three cases against the filter {5}: a white-listed page without categories, a page whose
    // only category 9 is filtered out, and a page with nothing but the possible category 5. The
    // last alone is stored, so a possible category is enough.
    m_core.state.pages[PageUrl] = CoreVerdict({}, {}, true);
    m_core.state.pages[SiteUrl] = CoreVerdict({{9, CoreHeuristic}});
    m_core.state.pages[PlainUrl] = CoreVerdict({}, {{5, CorePossibleHeuristic}});
    const auto made = ConstructedFacade(FilterOf({5}));

    EXPECT_EQ(PageVerdict(*Session(*made, PageRequest(PageUrl, facade::source::Local))),
              VerdictOf({}, {}, {WhitelistReason::UrlDatabase}));
    // Categories that the filter removes are not stored either.
    EXPECT_EQ(PageVerdict(*Session(*made, PageRequest(SiteUrl, facade::source::Local))), VerdictOf({}));
    PageVerdict(*Session(*made, PageRequest(PlainUrl, facade::source::Local)));

    std::vector<std::string> added;
    // Other traces may share the level, so only those with the cache's prefix are collected.
    for (const auto& trace : TracesAt(oxa::trace_level::Info)) {
        if (trace.starts_with("Url added to the cache")) {
            added.push_back(trace);
        }
    }
    EXPECT_EQ(added, std::vector<std::string>{"Url added to the cache. url='http://plain.example.com/'"});
}

TEST_F(SessionTest, FailsWithTheCodeOfAFailingPart)
{
    const auto made = ConstructedFacade();
    const auto session = Session(*made, PageRequest(PageUrl, facade::source::Local));
    // Set after the session exists, so that the failure falls in GetVerdict and not in the
    // creation.
    m_core.state.pageFailure = CoreFailure;

    facade::Verdict verdict;
    EXPECT_EQ(session->GetVerdict(verdict), CoreFailure);
}

TEST_F(SessionTest, FailsWithTheNormalizersCodeAfterReplacingTheVerdict)
{
    m_core.state.pages[PageUrl] = CoreVerdict({{9, CoreHeuristic}});
    RefusingNormalizer refusing;
    // A locator on top of the fixture's own, so that the normalizer is replaced while the core is
    // still found.
    host::ServiceLocator own(Locator());
    own.Publish<app_core::IUrlTextNormalizer>(&refusing);
    {
        // The inner scope ends the session and the facade before `own` and `refusing`, so neither
        // outlives the locator it was given.
        const auto made = ConstructedFacade(NoFilter(), &own);
        const auto session = Session(*made, PageRequest(PageUrl, facade::source::Local));

        facade::Verdict verdict;
        EXPECT_EQ(session->GetVerdict(verdict), RefusingNormalizer::Refusal);
        // The URL is normalized only for storing, after the verdict has been handed over. A caller
        // therefore holds the full verdict even though the call failed.
        EXPECT_EQ(verdict, VerdictOf({Conclusive(9, Reason::Heuristic)}));
    }
}

} // namespace
} // namespace wz::test
