// A session's browser side: the browser session it opens with the common selectors, the
// selectors a site gets, the new common selectors a filter-list update brings, the page reports,
// and what the browser may still do with the objects of a session that has gone.
#include "blocker_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace wz::tests::blocker {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;

// Each test sends a request for user A so that the blocker makes a session, then plays the browser
// through the browser session the host recorded: it asks for a site's selectors, reports a page or
// closes the session. Filter-list updates are played by committing to the fake rules. Results are
// read from the history of common selectors, the reference count, the sinks and the traces. The
// order around OpenSession matters: a commit before it shapes the first history entry, a commit
// after it adds another.
constexpr const char* AdUrl = "http://ads.example.net/b.png";
constexpr const char* PageUrl = "http://www.example.org/";
// The start shared by three traces of one update: the amount, the success and the failure. The
// tests append the tail they look for, through std::string because two C strings cannot be added.
constexpr const char* ApplyPrefix = "wz::anti_banner::AntiBannerSession::ApplyCssSelectors, userId = "
                                    "S-1-5-21-1000-2000-3000-1001";

class BrowserSide : public ::testing::Test, public BlockerHost
{
protected:
    // A session for user A, made by a request, and its browser session.
    std::shared_ptr<host::CssBlockingSession> OpenSession()
    {
        // ASSERT macros need a function that returns void, so both checks here are EXPECTs: a
        // failure is recorded and the session, even a null one, still goes to the caller.
        EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).first, oxa::result::Ok);
        auto session = BrowserSessionOf();
        EXPECT_NE(session, nullptr);
        return session;
    }

    // Gives user A an entry with enabled = false, which makes the blocker drop A's session. It
    // touches nothing but the blocker, so a test can run it on a second thread.
    void SwitchOffUserA()
    {
        TaskSettings settings;
        TaskUserSettings off;
        off.enabled = false;
        settings.usersSettings.push_back(UserEntry(UserA, off));
        blocker->SetSettings(settings);
    }
};

TEST_F(BrowserSide, OpensTheUsersBrowserSessionWithTheCommonSelectors)
{
    // Committed before the session exists, so both selectors arrive with the opening and the
    // history has one entry, not two.
    rulesFactory.rules->Commit({".ad", ".banner"});
    const auto session = OpenSession();

    EXPECT_EQ(session->User(), Sid(UserA));
    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad", ".banner"})));
    // The count covers references held by the module, not the test's shared_ptr: 1 while the
    // session lives, 0 once it has let go.
    EXPECT_EQ(session->References(), 1);
    EXPECT_THAT(RecordsWith(core.tracer, "wz::anti_banner::AntiBannerSession::CreateCssBlockingSession, userId = "
                                         "S-1-5-21-1000-2000-3000-1001, selectors amount = 2"),
                SizeIs(1));
    EXPECT_THAT(RecordsWith(core.tracer, "BrowserBannerEvents for user = S-1-5-21-1000-2000-3000-1001 created"),
                SizeIs(1));
    EXPECT_THAT(RecordsWith(core.tracer, "CssRulesEvents created"), SizeIs(1));
}

struct SiteCase
{
    const char* url;
    // The flag in here comes back negated as noCommonSelectors: true gives false, false gives
    // true.
    FakeRules::SiteSelectors site;
    host::SelectorGroupRecords groups;
    bool noCommonSelectors;

    // Lets GoogleTest name a failing case by its URL instead of dumping the bytes of the struct.
    friend std::ostream& operator<<(std::ostream& out, const SiteCase& siteCase)
    {
        return out << siteCase.url;
    }
};

class SiteSelectors : public BrowserSide, public ::testing::WithParamInterface<SiteCase>
{};

TEST_P(SiteSelectors, ComeFromTheFilterLists)
{
    const auto& [url, site, groups, noCommonSelectors] = GetParam();
    rulesFactory.rules->SetSite(url, site);
    const auto rules = OpenSession()->GetRulesForSite(url);

    EXPECT_EQ(rules.code, oxa::result::Ok);
    EXPECT_EQ(rules.groups, groups);
    EXPECT_EQ(rules.noCommonSelectors, noCommonSelectors);
}

// The three cases are a site with selectors of its own beside the common ones, a site the lists
// say nothing about, which still gets the common ones, and a site that switches the common ones
// off but keeps its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiteSelectors,
    ::testing::Values(SiteCase{PageUrl, {{".promo"}, true}, Group({".promo"}), false},
                      SiteCase{"http://plain.example.org/", {}, Group({}), false},
                      SiteCase{"http://generichide.example.org/", {{".local"}, false}, Group({".local"}), true}));

TEST_F(BrowserSide, GivesAPageOnTheDomainWhiteListNoSelectors)
{
    TaskUserSettings user;
    user.domainWhiteList = Entries({{"example.org", true}});
    blocker->SetSettings(TaskSettings{{}, user});
    // The lists do have a selector for this page, so an empty answer can come only from the white
    // list.
    rulesFactory.rules->SetSite(PageUrl, {{".promo"}, true});
    const auto rules = OpenSession()->GetRulesForSite(PageUrl);

    EXPECT_EQ(rules.code, oxa::result::Ok);
    EXPECT_THAT(rules.groups, IsEmpty());
    // Without this flag the browser would still apply the common selectors it got at the opening.
    EXPECT_TRUE(rules.noCommonSelectors);
    EXPECT_THAT(rulesFactory.rules->siteAnswers.All(), IsEmpty()) << "the filter lists are not asked";
    EXPECT_THAT(RecordsWith(core.tracer, "wz::anti_banner::SessionBasedRulesProvider::GetRulesForSite, url is "
                                         "whitelisted, no CSS will be provided."),
                SizeIs(1));
}

TEST_F(BrowserSide, FailsASiteThatIsNoUrl)
{
    // Any failure code will do; the test does not tie the module to a particular one.
    EXPECT_TRUE(oxa::Failed(OpenSession()->GetRulesForSite("").code));
}

TEST_F(BrowserSide, KeepsTheBrowsersProviderWhenTheSettingsChange)
{
    const auto session = OpenSession();
    ASSERT_EQ(session->GetRulesForSite(PageUrl).code, oxa::result::Ok);

    TaskSettings settings;
    // An entry with default values is still a change of settings: the session gets a new selector
    // provider while the browser keeps the object it was given.
    settings.usersSettings.push_back(UserEntry(UserA, {}));
    blocker->SetSettings(settings);
    ASSERT_EQ(session->GetRulesForSite(PageUrl).code, oxa::result::Ok);

    EXPECT_THAT(browser.Sessions(), SizeIs(1));
    // Each answer records the number of the provider that gave it: provider 1 before the change,
    // provider 2 after it, both asked through the same browser session.
    EXPECT_THAT(rulesFactory.rules->siteAnswers.All(), ElementsAre(1, 2)) << "the new selector provider answers";
    // The count would be 2 if the replaced provider still listened for updates.
    EXPECT_EQ(rulesFactory.rules->Subscribers(), 1U) << "the old one is gone";
}

TEST_F(BrowserSide, PassesNewCommonSelectorsOn)
{
    const auto session = OpenSession();
    rulesFactory.rules->Commit({".ad", ".banner"});

    // An update carries the full new set, not the difference: .ad comes again beside .banner.
    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"}), Group({".ad", ".banner"})));
    EXPECT_THAT(RecordsWith(core.tracer, "wz::anti_banner::AntiBannerSession::OnCommonSelectorsUpdated, userId = "
                                         "S-1-5-21-1000-2000-3000-1001"),
                SizeIs(1));
    EXPECT_THAT(RecordsWith(core.tracer, std::string(ApplyPrefix) + ", selectors amount = 2"), SizeIs(1));
    EXPECT_THAT(RecordsWith(core.tracer, std::string(ApplyPrefix) + ", selectors have been applied"), SizeIs(1));
}

TEST_F(BrowserSide, LeavesTheBrowserSessionAsItWasWhenAnUpdateFails)
{
    const auto session = OpenSession();
    // Only the browser session refuses the update; the commit itself goes through, so the failure
    // has to show as a warning and not as a changed history.
    session->SetUpdateFailure(HostFailure);
    rulesFactory.rules->Commit({".banner"});

    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"})));
    const auto warnings =
        RecordsWith(core.tracer, std::string(ApplyPrefix) + ", failed to apply common rules for session");
    ASSERT_THAT(warnings, SizeIs(1));
    EXPECT_EQ(warnings[0].level, oxa::trace_level::Warning);
}

TEST_F(BrowserSide, DropsAnUpdateThatComesBeforeTheBrowserSession)
{
    // The hook runs while the rules are being created, when there is no browser session to pass
    // the update to. The session then opens with the rules as they stand, so .early shows up once,
    // as the first entry.
    rulesFactory.OnCreation([this] { rulesFactory.rules->Commit({".early"}); });
    const auto session = OpenSession();

    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".early"}))) << "nothing is replayed";
    EXPECT_THAT(RecordsWith(core.tracer, "wz::anti_banner::CssRulesEventsReceiverProxy::OnCommonSelectorsUpdated Not "
                                         "ready. Skip update selectors"),
                SizeIs(1));
}

TEST_F(BrowserSide, PassesPageReportsToTheTaskSink)
{
    EXPECT_EQ(OpenSession()->ReportPage(BrowserPid, PageUrl, 2), oxa::result::Ok);

    // A report of 2 blocked elements becomes two equal browser events but a single plugin event
    // that carries the amount 2.
    EXPECT_THAT(sinks.browser.Events(), ElementsAre(host::BrowserEventRecord{u"http://www.example.org/", BrowserPid},
                                                    host::BrowserEventRecord{u"http://www.example.org/", BrowserPid}));
    EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{u"http://www.example.org/", BrowserPid, 2}));
}

// The browser may keep the rules provider and the page-events object of a session as long as it
// likes: they must neither reach the dead session nor lose the task's sink.
TEST_F(BrowserSide, WorksOnForTheBrowserAfterTheSessionAndTheTaskHaveGone)
{
    rulesFactory.rules->SetSite(PageUrl, {{".promo"}, true});
    const auto session = OpenSession();
    // With the blocker and the test's own sink reference gone, what the browser session holds is
    // all that keeps the rules provider and the sink alive for the steps below.
    blocker.Reset();
    eventSink.Reset();
    ASSERT_EQ(session->References(), 0) << "the module let its browser session go";

    // The rules outlive the session, so this commit would reach it if it were still subscribed.
    // The unchanged history and the missing trace show that it is not.
    rulesFactory.rules->Commit({".late"});
    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"})));
    EXPECT_THAT(RecordsWith(core.tracer, "OnCommonSelectorsUpdated, userId"), IsEmpty());

    const auto rules = session->GetRulesForSite(PageUrl);
    EXPECT_EQ(rules.code, oxa::result::Ok);
    EXPECT_EQ(rules.groups, Group({".promo"}));

    EXPECT_EQ(session->ReportPage(BrowserPid, PageUrl, 1), oxa::result::Ok);
    EXPECT_THAT(sinks.browser.Events(), SizeIs(1));
    EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{u"http://www.example.org/", BrowserPid, 1}));

    // Counted just before Close, so that a lower number afterwards can come only from the objects
    // that Close releases.
    const auto objects = oxa::detail::ModuleObjectCount();
    session->Close();
    EXPECT_LT(oxa::detail::ModuleObjectCount(), objects) << "the browser held the last references";
}

// A session that goes while an update is passed to its browser session waits for it: the update
// finishes on the session as it was. Whether the update reads what the going session has freed
// shows under ThreadSanitizer; tracing is off, so that no trace orders the two threads.
TEST_F(BrowserSide, LetsAnUpdateUnderWayFinishBeforeTheSessionGoes)
{
    const auto session = OpenSession();
    std::thread switchingOff;
    // The hook is called in the middle of the update. It starts the thread and returns without
    // waiting, so the update and the end of the session overlap; joining here instead could block
    // for good, as the session waits for the update.
    session->OnNextUpdate([&] { switchingOff = std::thread([this] { SwitchOffUserA(); }); });
    core.tracer.TraceUpTo(0);

    rulesFactory.rules->Commit({".banner"});
    // The commit runs the hook on this thread, so switchingOff already holds a started thread
    // here. The checks below need the session to have gone.
    switchingOff.join();

    EXPECT_EQ(session->References(), 0) << "the session is gone";
    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"}), Group({".banner"})));
}

} // namespace
} // namespace wz::tests::blocker
