// The banner blocker and its per-user sessions on the request path: when a session is made and
// from which settings, what a user's own lists decide, what the rule engine is asked and how its
// answer ends, how settings changes make, update and drop sessions, and what a failure leaves.
#include "blocker_test_host.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace wz::tests::blocker {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;

// The mask ads.example.net covers this URL but not OtherAdUrl, so a test can tell by these two
// which list or which settings decided. Both are already in lower case, so they reach the rule
// engine unchanged and can serve as keys for FakeRules::Answer.
constexpr const char* AdUrl = "http://ads.example.net/b.png";
constexpr const char* OtherAdUrl = "http://other.example.net/b.png";
// This page lies under the white domain example.org of the UserLists cases, while OtherPageUrl
// does not, so requests from OtherPageUrl get past the domain list to the URL masks.
constexpr const char* PageUrl = "http://www.example.org/";
constexpr const char* OtherPageUrl = "http://www.example.com/";
// The tests count this trace to learn whether a request had to make a session, so it has to match
// the blocker's wording exactly.
constexpr const char* NoSessionText = "No session is found. Create a new one using default settings.";

// A user whose black list holds `masks`, and nothing else.
TaskUserSettings BlackListing(std::initializer_list<std::pair<std::string, bool>> masks)
{
    // Fields not set here keep their defaults, with the user enabled and every list switched on,
    // as the expected text in DumpsTheSettingsIntoTheTrace spells out.
    TaskUserSettings user;
    user.requestUrlMaskBlackList = Entries(masks);
    return user;
}

// Leaves usersSettings empty, so SetSettings meets no named user and sessions come from these
// defaults at a user's first request.
TaskSettings Defaults(TaskUserSettings user)
{
    TaskSettings settings;
    settings.defaultUserSettings = std::move(user);
    return settings;
}

class Blocker : public ::testing::Test, public BlockerHost
{
protected:
    // Counts over the whole trace since the host was made, so the expected numbers add up through
    // a test: 1 after user A's first request, 2 after user B's.
    std::size_t NoSessionTraces() const
    {
        return RecordsWith(core.tracer, NoSessionText).size();
    }
};

TEST_F(Blocker, MakesAUsersSessionFromTheDefaultsAtTheFirstRequest)
{
    blocker->SetSettings(Defaults(BlackListing({{"ads.example.net", true}})));

    // UserBlackUrl can only come from the black list given as default, as the fake engine has no
    // answer for this URL and would lead to NoListVerdict.
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)), std::pair(oxa::result::Ok, std::optional(UserBlackUrl)));
    EXPECT_EQ(NoSessionTraces(), 1U);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)), std::pair(oxa::result::Ok, std::optional(UserBlackUrl)));
    EXPECT_EQ(NoSessionTraces(), 1U) << "the second request finds the session";
    EXPECT_THAT(browser.Sessions(), SizeIs(1));
    // One request to the factory for two analyses: the session keeps its providers. The first flag
    // is the default usePartnersWhiteList, the second says that an events object came along.
    EXPECT_THAT(rulesFactory.requests.All(), ElementsAre(ProvidersRequest{true, true}));

    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserB).second, UserBlackUrl);
    EXPECT_EQ(NoSessionTraces(), 2U) << "each user has a session of their own";
    ASSERT_THAT(browser.Sessions(), SizeIs(2));
    // Sessions are listed in the order they were made, so index 1 is user B's. The size is
    // asserted first because a shorter list would make the index invalid.
    EXPECT_EQ(browser.Sessions()[1]->User(), Sid(UserB));
    EXPECT_THAT(RecordsWith(core.tracer, "wz::anti_banner::BannerBlocker::BannerBlocker created"), SizeIs(1));
}

TEST_F(Blocker, GivesNoVerdictToARequestWithoutReferer)
{
    blocker->SetSettings(Defaults(BlackListing({{"ads.example.net", true}})));
    // Both the user's black list and the engine would block this URL, so an answer without a
    // verdict shows that the missing referer is noticed before either is consulted.
    rulesFactory.rules->Answer(AdUrl, UrlVerdict::FoundInBlackList);

    EXPECT_EQ(Analyze(Request(AdUrl, "")), std::pair(oxa::result::False, std::optional<Verdict>()));
    EXPECT_THAT(RuleQuestions(), IsEmpty());
    EXPECT_THAT(RecordsWith(core.tracer, "url = http://ads.example.net/b.png has no referer, skip"), SizeIs(1));
}

// One request and the verdict it must get under the lists that JudgeBeforeTheRuleEngine sets up;
// the same lists serve every case.
struct ListCase
{
    const char* url;
    const char* referer;
    Verdict verdict;
    // Whether the rule engine had to be asked.
    bool engineAsked;

    // GoogleTest prints a parameter through this operator, so a failing case is named by its URL
    // and referer instead of by its raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const ListCase& list)
    {
        return out << list.url << " from " << list.referer;
    }
};

class UserLists : public ::testing::TestWithParam<ListCase>, public BlockerHost
{};

TEST_P(UserLists, JudgeBeforeTheRuleEngine)
{
    TaskUserSettings user;
    // The disabled entries here and in the black list must have no effect: a page on
    // off.example.com is not white, and a URL on disabled.example.net goes on to the engine.
    user.domainWhiteList = Entries({{"example.org", true}, {"off.example.com", false}});
    // These masks overlap the black ones on purpose. ads.example.net/ok/ is a part of a black host
    // and both.example.net stands in both lists, so the cases show that the white masks win.
    user.requestUrlMaskWhiteList = Entries({{"ads.example.net/ok/", true}, {"both.example.net", true}});
    user.requestUrlMaskBlackList =
        Entries({{"ads.example.net", true}, {"both.example.net", true}, {"disabled.example.net", false}});
    blocker->SetSettings(Defaults(user));
    // This is the engine's only answer; for any other URL FakeRules says NotFound, which must end
    // as NoListVerdict.
    rulesFactory.rules->Answer(OtherAdUrl, UrlVerdict::FoundInBlackList);

    const auto& [url, referer, verdict, engineAsked] = GetParam();
    EXPECT_EQ(Analyze(Request(url, referer)), std::pair(oxa::result::Ok, std::optional(verdict)));
    // Each case makes a single request, so the engine is asked once or not at all. Zero questions
    // prove that a list ended the request before the engine was reached.
    EXPECT_EQ(RuleQuestions().size(), engineAsked ? 1U : 0U);
    EXPECT_THAT(matchers.expanded.All(), ::testing::Each(true)) << "a user's masks are expanded";
}

// The cases follow the order of judgement: white domain, white mask, black mask, engine. For
// instance, ads.example.net/ok/b.png is WhiteDomain from PageUrl, but from OtherPageUrl it passes
// the domain list and becomes UserWhiteUrl, although the black mask ads.example.net matches it
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserLists,
    ::testing::Values(ListCase{AdUrl, PageUrl, WhiteDomain, false},
                      ListCase{"http://ads.example.net/ok/b.png", PageUrl, WhiteDomain, false},
                      ListCase{AdUrl, OtherPageUrl, UserBlackUrl, false},
                      ListCase{"http://ads.example.net/ok/b.png", OtherPageUrl, UserWhiteUrl, false},
                      ListCase{"http://both.example.net/x.js", OtherPageUrl, UserWhiteUrl, false},
                      ListCase{AdUrl, "http://off.example.com/", UserBlackUrl, false},
                      ListCase{"http://disabled.example.net/x.js", OtherPageUrl, NoListVerdict, true},
                      ListCase{OtherAdUrl, OtherPageUrl, RulesBlackUrl, true}));

// The engine compares bytes with patterns kept in lower case: the normalizer lower-cases the URL.
TEST_F(Blocker, AsksTheRuleEngineWithTheNormalizedRequest)
{
    // The whole URL is lowered, query included, so ?Q=A arrives as ?q=a, and the referer is
    // treated alike. The type image/png becomes ContentType::Image and the flag becomes
    // RequestType::XmlHttpRequest.
    EXPECT_EQ(
        Analyze(Request("http://Ads.Example.NET/Path/B.PNG?Q=A", "http://WWW.Example.ORG/Page", "image/png", true)),
        std::pair(oxa::result::Ok, std::optional(NoListVerdict)));
    // Shows the other branch of both mappings: this content type arrives as Unknown, and without
    // the flag the request type is Default.
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl, "text/css; charset=utf-8")).first, oxa::result::Ok);

    EXPECT_THAT(RuleQuestions(),
                ElementsAre(RuleQuestion{"http://ads.example.net/path/b.png?q=a", "http://www.example.org/page",
                                         ContentType::Image, RequestType::XmlHttpRequest},
                            RuleQuestion{AdUrl, PageUrl, ContentType::Unknown, RequestType::Default}));
}

// Pairs an answer of the engine with the verdict that the blocker must make of it.
class RuleAnswers : public ::testing::TestWithParam<std::tuple<UrlVerdict, Verdict>>, public BlockerHost
{};

TEST_P(RuleAnswers, AreVerdictsWhenNoListSpeaks)
{
    const auto& [answer, verdict] = GetParam();
    // No settings are given, so the session's lists are empty and the engine's answer alone
    // decides.
    rulesFactory.rules->Answer(AdUrl, answer);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)), std::pair(oxa::result::Ok, std::optional(verdict)));
}

// Every answer that found something keeps DataBase as its source, so a caller can tell
// RulesBlackUrl from UserBlackUrl although both carry the reason BlackRequestUrl.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleAnswers,
    ::testing::Values(
        std::tuple{UrlVerdict::NotFound, NoListVerdict}, std::tuple{UrlVerdict::FoundInBlackList, RulesBlackUrl},
        std::tuple{UrlVerdict::FoundInWhiteList, RulesWhiteUrl},
        std::tuple{UrlVerdict::BelongsToWhitePage, Verdict{VerdictSource::DataBase, VerdictReason::WhiteWebPage}},
        std::tuple{UrlVerdict::BelongsToPartnerPage, Verdict{VerdictSource::DataBase, VerdictReason::PartnerWebPage}}));

TEST_F(Blocker, FailsARequestThatTheRuleEngineFails)
{
    // The fake analyzer leaves the verdict unwritten when it fails, so the blocker has only the
    // code to go by and must hand that same code to its caller.
    rulesFactory.rules->FailAnalysis(HostFailure);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).first, HostFailure);
}

TEST_F(Blocker, FailsARequestWhoseUrlCannotBeNormalized)
{
    // The unclosed bracket makes the host unparsable. Only failure is asserted and not a
    // particular code, since the code comes from the normalizing services.
    EXPECT_TRUE(oxa::Failed(Analyze(Request("http://[", PageUrl)).first));
}

TEST_F(Blocker, StillAppliesTheRequestListsWhenTheRefererIsNoUrl)
{
    blocker->SetSettings(Defaults(BlackListing({{"ads.example.net", true}})));

    // An unusable referer costs only the checks that need the page: the request's own URL is still
    // held against the black list and the call ends with Ok.
    EXPECT_EQ(Analyze(Request(AdUrl, "http://[")), std::pair(oxa::result::Ok, std::optional(UserBlackUrl)));
    // The searched text stops at 0x because the code after it belongs to the URL services and is
    // not fixed here.
    const auto warnings = RecordsWith(core.tracer, "No verdict to be provided, invalid referer = http://[, rc = 0x");
    ASSERT_THAT(warnings, SizeIs(1));
    EXPECT_EQ(warnings[0].level, oxa::trace_level::Warning);
}

TEST_F(Blocker, KeepsTheListsOfExistingSessionsWhenTheDefaultsChange)
{
    blocker->SetSettings(Defaults(BlackListing({{"ads.example.net", true}})));
    ASSERT_EQ(Analyze(Request(AdUrl, PageUrl)).second, UserBlackUrl);

    // These settings name no user, so user A's session is left as it is; only sessions made from
    // now on see the empty lists.
    blocker->SetSettings(Defaults({}));
    // One trace for each of the two SetSettings calls, as neither names a user.
    EXPECT_THAT(RecordsWith(core.tracer, "No active users, default settings will be used"), SizeIs(2));
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).second, UserBlackUrl) << "the session keeps its lists";
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserB).second, NoListVerdict) << "a new session takes the new defaults";
}

// The defaults are those of every user without an entry, whether or not some users have one.
TEST_F(Blocker, TakesTheDefaultsAlsoWhenUsersAreNamed)
{
    TaskSettings settings = Defaults(BlackListing({{"ads.example.net", true}}));
    // User A's entry has empty lists while the defaults block the ad host, so the two verdicts
    // below differ only if A follows the entry and B the defaults.
    settings.usersSettings.push_back(UserEntry(UserA, {}));
    blocker->SetSettings(settings);

    EXPECT_THAT(RecordsWith(core.tracer, "Apply settings"), SizeIs(1));
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserB).second, UserBlackUrl);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserA).second, NoListVerdict);
}

// A user switched off is still filtered: only the task's Start and Stop switch the feature.
TEST_F(Blocker, MakesTheSessionOfANamedUserFromTheEntryWhateverItsFlag)
{
    // The first pass names only user A, switched on, and the second only user B, switched off. A's
    // session must therefore also outlive settings that do not mention A.
    for (const bool enabled : {true, false}) {
        TaskUserSettings user = BlackListing({{"ads.example.net", true}});
        user.enabled = enabled;
        TaskSettings settings;
        settings.usersSettings.push_back(UserEntry(enabled ? UserA : UserB, user));
        blocker->SetSettings(settings);
    }

    EXPECT_THAT(browser.Sessions(), SizeIs(2)) << "both sessions exist before any request";
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserA).second, UserBlackUrl);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserB).second, UserBlackUrl);
    // Zero proves that both requests found the sessions made by SetSettings; a session made at the
    // request would have left a trace and taken the empty defaults.
    EXPECT_EQ(NoSessionTraces(), 0U);
}

TEST_F(Blocker, DropsTheSessionOfAUserSwitchedOff)
{
    blocker->SetSettings(Defaults(BlackListing({{"ads.example.net", true}})));
    ASSERT_EQ(Analyze(Request(AdUrl, PageUrl)).second, UserBlackUrl);
    // The shared pointer keeps the browser session's record alive after the blocker drops its
    // session, so that its reference count can still be read.
    const auto first = BrowserSessionOf();

    // The new defaults block another host than the old ones, so the verdict below tells whether
    // the fresh session was made from them or kept the old list.
    TaskSettings settings = Defaults(BlackListing({{"other.example.net", true}}));
    TaskUserSettings off;
    off.enabled = false;
    settings.usersSettings.push_back(UserEntry(UserA, off));
    // An entry that is switched off ends a session that already exists. For a user without a
    // session such an entry makes one, as the test above shows.
    blocker->SetSettings(settings);

    EXPECT_EQ(first->References(), 0) << "the session let its browser session go";
    EXPECT_THAT(RecordsWith(core.tracer, "wz::anti_banner::AntiBannerSession::~AntiBannerSession, userId = "
                                         "S-1-5-21-1000-2000-3000-1001"),
                SizeIs(1));
    EXPECT_EQ(Analyze(Request(OtherAdUrl, PageUrl)).second, UserBlackUrl) << "a fresh session from the defaults";
    // One trace for the first request and one for the request after the drop.
    EXPECT_EQ(NoSessionTraces(), 2U);
    EXPECT_NE(BrowserSessionOf(), first);
}

TEST_F(Blocker, UpdatesTheSessionOfAUserSwitchedOnInPlace)
{
    blocker->SetSettings(Defaults(BlackListing({{"ads.example.net", true}})));
    ASSERT_EQ(Analyze(Request(AdUrl, PageUrl)).second, UserBlackUrl);

    TaskUserSettings user = BlackListing({{"other.example.net", true}});
    // Changing this flag makes the update visible at the factory, where the second request for
    // providers carries false as its first value.
    user.usePartnersWhiteList = false;
    TaskSettings settings;
    settings.usersSettings.push_back(UserEntry(UserA, user));
    blocker->SetSettings(settings);

    // The update replaces the list and does not add to it: the old mask no longer blocks, and the
    // new one does.
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).second, NoListVerdict);
    EXPECT_EQ(Analyze(Request(OtherAdUrl, PageUrl)).second, UserBlackUrl);
    EXPECT_THAT(rulesFactory.requests.All(), ElementsAre(ProvidersRequest{true, true}, ProvidersRequest{false, true}));
    EXPECT_THAT(browser.Sessions(), SizeIs(1)) << "the browser session stays";
    // Only the very first request made a session; SetSettings found it and changed it, so the
    // count stays at 1.
    EXPECT_EQ(NoSessionTraces(), 1U);
    const std::string prefix = "wz::anti_banner::AntiBannerSession::SetSettings, userId = S-1-5-21-1000-2000-3000-1001";
    EXPECT_THAT(RecordsWith(core.tracer, prefix + " begin"), SizeIs(1));
    EXPECT_THAT(RecordsWith(core.tracer, prefix + " done"), SizeIs(1));
}

TEST_F(Blocker, CountsOnlyTheFirstEntryOfAUser)
{
    TaskSettings settings;
    settings.usersSettings.push_back(UserEntry(UserA, BlackListing({{"ads.example.net", true}})));
    // If this second entry counted, it would drop the session that the first one made, and the
    // request below would get NoListVerdict from a new session with the empty defaults.
    TaskUserSettings off;
    off.enabled = false;
    settings.usersSettings.push_back(UserEntry(UserA, off));
    blocker->SetSettings(settings);

    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).second, UserBlackUrl);
    EXPECT_EQ(NoSessionTraces(), 0U);
}

TEST_F(Blocker, StopsTheSettingsAtAFailingEntry)
{
    TaskSettings settings;
    settings.usersSettings.push_back(UserEntry(UserA, BlackListing({{"ads.example.net", true}})));
    anti_banner::TaskPerUserSettings broken;
    // Three bytes cannot form a SID, so this entry fails where its user is converted, between two
    // entries that are valid.
    broken.user = Bytes({1, 2, 3});
    settings.usersSettings.push_back(broken);
    settings.usersSettings.push_back(UserEntry(UserB, BlackListing({{"ads.example.net", true}})));

    // The exception leaves SetSettings at the broken entry without undoing the earlier ones. User
    // A's session stays and user B's is never made from the entry, so B's first request makes one
    // from the defaults, which hold no lists.
    EXPECT_THROW(blocker->SetSettings(settings), oxa::CheckResultFailedException);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserA).second, UserBlackUrl) << "the entry before it was applied";
    EXPECT_EQ(NoSessionTraces(), 0U);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl), UserB).second, NoListVerdict) << "the entry after it was not";
    EXPECT_EQ(NoSessionTraces(), 1U);
}

// The parameter chooses which of the services behind a session fails, so one test body covers each
// step of making a session.
class FailingSessions : public ::testing::TestWithParam<int>, public BlockerHost
{
protected:
    // Serves both to set a failure and to lift it: passing oxa::result::Ok makes the chosen
    // service work again.
    void Fail(oxa::result_t code)
    {
        switch (GetParam()) {
        case 0:
            matchers.failure = code;
            break;
        case 1:
            rulesFactory.Fail(code);
            break;
        default:
            browser.SetFailure(code);
            break;
        }
    }
};

TEST_P(FailingSessions, AreNotKept)
{
    Fail(HostFailure);
    // The service's own code must reach the caller unchanged, whichever service failed.
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).first, HostFailure);

    Fail(oxa::result::Ok);
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)).first, oxa::result::Ok);
    // A session that could not be completed must not be stored, or the second request would find
    // it and leave no second trace.
    EXPECT_EQ(RecordsWith(core.tracer, NoSessionText).size(), 2U) << "the next request tries again";
    EXPECT_THAT(browser.Sessions(), SizeIs(1));
}

// A matcher, the rules provider factory, the CSS blocking session factory.
INSTANTIATE_TEST_SUITE_P(Services, FailingSessions, ::testing::Values(0, 1, 2));

TEST_F(Blocker, DumpsTheSettingsIntoTheTrace)
{
    TaskSettings settings;
    settings.defaultUserSettings.domainWhiteList = Entries({{"example.org", true}, {"example.com", false}});
    TaskUserSettings user;
    user.enabled = false;
    user.usePartnersWhiteList = false;
    user.requestUrlMaskBlackList = Entries({{"ads.example.net", true}});
    user.requestUrlMaskWhiteList = Entries({{"ads.example.net/ok/", true}});
    settings.usersSettings.push_back(UserEntry(UserA, user));
    blocker->SetSettings(settings);

    const auto dumps = RecordsWith(core.tracer, "SetSettings: {");
    // The whole dump is one record with line breaks inside, not a record per line.
    ASSERT_THAT(dumps, SizeIs(1));
    EXPECT_EQ(dumps[0].level, oxa::trace_level::Info);
    // Flags are written as 1 or 0, entries keep their order, disabled ones are shown as well, and
    // an empty list appears as []. The user is given in SID text form, although the settings hold
    // its bytes.
    EXPECT_EQ(dumps[0].text, "SetSettings: {"
                             "\ndefaultUserSettings: {"
                             "\nenabled: 1"
                             "\nuseDomainWhiteList: 1, domainWhiteList: "
                             "[{enabled: 1, value: example.org}, {enabled: 0, value: example.com}]"
                             "\nusePartnersWhiteList: 1"
                             "\nuseRequestUrlMaskBlackList: 1, requestUrlMaskBlackList: []"
                             "\nuseRequestUrlMaskWhiteList: 1, requestUrlMaskWhiteList: []"
                             "\n}"
                             "\nusersSettings: [{"
                             "\nuserId: S-1-5-21-1000-2000-3000-1001"
                             "\nsettings: {"
                             "\nenabled: 0"
                             "\nuseDomainWhiteList: 1, domainWhiteList: []"
                             "\nusePartnersWhiteList: 0"
                             "\nuseRequestUrlMaskBlackList: 1, requestUrlMaskBlackList: "
                             "[{enabled: 1, value: ads.example.net}]"
                             "\nuseRequestUrlMaskWhiteList: 1, requestUrlMaskWhiteList: "
                             "[{enabled: 1, value: ads.example.net/ok/}]"
                             "\n}"
                             "\n}]"
                             "\n}");
}

TEST_F(Blocker, NeedsEveryService)
{
    // The service structure is empty, so creation itself must refuse it instead of leaving the
    // failure to the first request.
    EXPECT_THROW(anti_banner::CreateBannerBlocker(&core.locator, {}), oxa::CheckFailedException);
}

TEST_F(Blocker, AnswersItsInterfaceAndNoOther)
{
    oxa::objptr_t<anti_banner_facade::IAntiBannerUrlAnalyzer> analyzer;
    EXPECT_EQ(blocker->QueryInterface(anti_banner_facade::IAntiBannerUrlAnalyzer::Iid, analyzer.ReceiveObject()),
              oxa::result::Ok);
    // The same address shows that the interface belongs to the blocker itself and not to a helper
    // object.
    EXPECT_EQ(analyzer.Get(), blocker.Get());
    int marker = 0;
    // Starts out as a non-null pointer, so the null check at the end proves that a refused query
    // clears its output.
    void* other = &marker;
    EXPECT_EQ(blocker->QueryInterface(anti_banner::ICssRulesEvents::Iid, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

} // namespace
} // namespace wz::tests::blocker
