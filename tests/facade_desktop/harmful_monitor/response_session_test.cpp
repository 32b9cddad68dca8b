// The harmful monitor's decisions, through the analyzer and the session factory that a session
// gave the filter factory provider: the categories that block under each setting, the approver's
// say, the events and statistics of a verdict, the late answer, the white list of reported URLs,
// and the block page.
#include "harmful_test_host.h"
#include "internal/helpers/web_site_control/verdicts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>

namespace wz::tests::harmful_monitor {
namespace {

namespace wcc = url_reputation::wcc;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using web_site_control::CategoryReason;
using web_site_control::RecommendedAction;
using web_site_control::Verdict;
using web_site_control::VerdictReason;

// Mixed case on purpose. Traces, cloud lookups, statistics and browser blocks carry this form,
// while events and approver questions carry the normalized one, so a mix-up of the two fails a
// test.
constexpr const char* Url = "http://Harmful.Example.com/Page";
// Only the host is in lower case; the path keeps its capital letter.
constexpr const char16_t* NormalizedUrl = u"http://harmful.example.com/Page";
constexpr const char16_t* User = u"S-1-5-21-1004";

// The detection that events and approver questions are expected to carry: the normalized URL with
// the unique id of the browser, where traces and block calls use the process id.
const Detection& Browser()
{
    static const Detection BrowserDetection{NormalizedUrl, BrowserUniqueId};
    return BrowserDetection;
}

struct Decided
{
    oxa::result_t answer = oxa::result::Ok;
    Verdict verdict;
};

// Keeps the order of the verdict, so callers can check it, and on the way checks that each
// category is marked as coming from the cloud.
std::vector<std::uint32_t> CategoriesOf(const Verdict& verdict)
{
    std::vector<std::uint32_t> ids;
    for (const auto& category : verdict.serviceVerdict.categories) {
        EXPECT_EQ(category.reason, CategoryReason::Cloud);
        ids.push_back(category.id);
    }
    return ids;
}

class ResponseSide : public HarmfulHost
{
protected:
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void.
    void StartWith(harmful::Settings settings)
    {
        ASSERT_EQ(Start(settings), oxa::result::Ok);
        ASSERT_TRUE(provider.sessions);
    }

    // The values set here come back in the statistics test. The content blocker is made for the
    // same URL and process id, so a late block can be matched to the response that caused it.
    web_site_control::ResponseInfo Response(const std::string& url = Url)
    {
        web_site_control::ResponseInfo response;
        response.url = oxa::string8_t(url.c_str());
        response.referer = "http://ref.example.com/";
        response.contentType = "text/html; charset=utf-8";
        response.hostAddress = "192.0.2.7:80";
        response.processId = BrowserPid;
        response.contentBlocker = browser.BlockerFor(url, BrowserPid);
        return response;
    }

    // Uses EXPECT because the function returns a value. After a refused creation the caller gets
    // whatever the factory left in the pointer. Each opened session that is not white-listed
    // starts one cloud lookup, numbered from 0 in the order of opening.
    oxa::objptr_t<web_site_control::IWebSiteControlFacadeSession> Open(const std::string& url = Url)
    {
        oxa::objptr_t<web_site_control::IWebSiteControlFacadeSession> opened;
        EXPECT_EQ(provider.sessions->CreateSession(User, Response(url), opened.Receive()), oxa::result::Ok);
        return opened;
    }

    // Starts from a fresh verdict on each call, so nothing from an earlier question can pass for a
    // new answer.
    static Decided Ask(web_site_control::IWebSiteControlFacadeSession& session)
    {
        Decided decided;
        decided.answer = session.GetVerdict(decided.verdict);
        return decided;
    }

    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }
};

struct SettingsCase
{
    const char* name;
    harmful::Settings settings;
    wcc::Response answer;
    // The ids expected in the verdict, in the order of the cloud answer. An empty list also
    // selects the allowed branch of the test.
    std::vector<std::uint32_t> blocked;
    std::vector<std::string> statistics;
    // GoogleTest finds this by argument lookup and prints the name of the case where it would
    // otherwise dump the bytes of the structure.
    friend void PrintTo(const SettingsCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }
};

// Keeps the categories and replaces only the status. The table expects nothing to be blocked for
// 113 and 114 even with both settings on, so categories count only under a status that announces
// them.
wcc::Response WithoutKind(const std::vector<std::uint32_t>& categories)
{
    wcc::Response answer = Categorized(categories);
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a cloud may send it
    answer.status = static_cast<wcc::Status>(0);
    return answer;
}

class SettingsTable : public ResponseSide, public ::testing::WithParamInterface<SettingsCase>
{};

// Runs the normal order: open, cloud answer, question, release. With settings {0, 1} and the
// answer 113, 114, only 114 is left in the verdict, one statistic is sent for it, the approver is
// asked once and one blocked event follows.
TEST_P(SettingsTable, BlocksTheCategoriesThatTheSettingsNameAndReportsTheVerdict)
{
    const SettingsCase& testCase = GetParam();
    StartWith(testCase.settings);
    auto session = Open();
    // Opening the session has already sent the lookup. The assertion guards both the access to the
    // first element and the answer to lookup 0.
    ASSERT_THAT(cloud.Lookups(), SizeIs(1));
    EXPECT_EQ(cloud.Lookups().front().mode, url_reputation::AnalyzerMode::CacheAndCloud);
    EXPECT_EQ(cloud.Lookups().front().url, u"http://Harmful.Example.com/Page");
    ASSERT_EQ(cloud.Answer(0, testCase.answer), oxa::result::Ok);

    const Decided decided = Ask(*session);

    ASSERT_EQ(decided.answer, oxa::result::Ok);
    const auto& verdict = decided.verdict.serviceVerdict;
    EXPECT_TRUE(verdict.isFinal);
    EXPECT_EQ(decided.verdict.isStrictProhibitedResource, 0);
    // The reason is Categories for allowed pages too, even for an uncategorized answer, so the
    // reason alone does not tell a block from a pass.
    EXPECT_EQ(verdict.verdictReason, VerdictReason::Categories);
    EXPECT_THAT(CategoriesOf(decided.verdict), ElementsAreArray(testCase.blocked));
    EXPECT_THAT(statistics.Verdicts(), ElementsAreArray(testCase.statistics));
    // With nothing to block the approver is not asked, and the event carries 0. When the approver
    // refuses a block, the event carries 1, which keeps the two kinds of allowed page apart.
    if (testCase.blocked.empty()) {
        EXPECT_EQ(verdict.recommendedAction, RecommendedAction::Allow);
        EXPECT_THAT(approver.questions, IsEmpty());
        EXPECT_THAT(events.Events(), ElementsAre(Event{"allowed 0", Browser()}));
    } else {
        EXPECT_EQ(verdict.recommendedAction, RecommendedAction::Deny);
        // One question for the page, however many categories block it: the case with both 114 and
        // 113 still expects a single entry.
        EXPECT_THAT(approver.questions, ElementsAre(Browser()));
        EXPECT_THAT(events.Events(), ElementsAre(Event{"blocked", Browser()}));
    }
    // The answer is used up: the response is not decided twice.
    const Decided again = Ask(*session);
    EXPECT_EQ(again.answer, oxa::result::Ok);
    EXPECT_FALSE(again.verdict.serviceVerdict.isFinal);
    EXPECT_THAT(events.Events(), SizeIs(1));
    // An answer that no verdict took is handled as late on release. This one was taken, so the
    // release must not reach the browser.
    session.Reset();
    EXPECT_THAT(browser.Blocks(), IsEmpty()) << "a used answer is never late";
}

// The first setting governs 113 and the second 114; 5 and 21 belong to neither. In the second case
// the answer 114, 5, 113 loses the 5 and keeps its order, and the statistics follow that same
// order. The values 7 and 9 show that anything but zero switches a setting on.
INSTANTIATE_TEST_SUITE_P(
    Harmful, SettingsTable,
    ::testing::Values(SettingsCase{"other only", {0, 1}, Categorized({113, 114}), {114}, {"UFO:(blocked.other)"}},
                      SettingsCase{"both, in answer order",
                                   {1, 1},
                                   Categorized({114, 5, 113}),
                                   {114, 113},
                                   {"UFO:(blocked.other)", "UFO:(blocked.adware)"}},
                      SettingsCase{"adware only", {1, 0}, Categorized({114, 113}), {113}, {"UFO:(blocked.adware)"}},
                      SettingsCase{"nothing blocked", {0, 0}, Categorized({113, 114}), {}, {}},
                      SettingsCase{"any non-zero setting", {7, 9}, Categorized({114}), {114}, {"UFO:(blocked.other)"}},
                      SettingsCase{"no harmful category", {1, 1}, Categorized({5, 21}), {}, {}},
                      SettingsCase{
                          "uncategorized", {1, 1}, wcc::Response{wcc::Status::Uncategorized, {}, true}, {}, {}},
                      SettingsCase{"an answer of no kind", {1, 1}, WithoutKind({113, 114}), {}, {}}),
    [](const auto& param) {
        std::string name = param.param.name;
        // GoogleTest accepts only letters, digits and underscores in a test name, so "both, in
        // answer order" becomes "both__in_answer_order". The cast is needed because isalnum is
        // undefined for negative character values.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// GetVerdict does not wait for the cloud. Before the answer it succeeds with a verdict that allows
// the page and is not final, and neither the content calls nor the question produces an event.
TEST_F(ResponseSide, GivesTheDefaultVerdictUntilTheAnswerComes)
{
    StartWith({1, 1});
    auto session = Open();
    EXPECT_EQ(session->OnContentData(nullptr), oxa::result::Ok);
    EXPECT_EQ(session->OnContentEnd(), oxa::result::Ok);

    const Decided decided = Ask(*session);
    EXPECT_EQ(decided.answer, oxa::result::Ok);
    EXPECT_FALSE(decided.verdict.serviceVerdict.isFinal);
    EXPECT_EQ(decided.verdict.serviceVerdict.recommendedAction, RecommendedAction::Allow);
    EXPECT_THAT(events.Events(), IsEmpty());
    EXPECT_THAT(approver.questions, IsEmpty());
}

// The answer holds a blocking category, but the approver has the last word. The verdict is final
// and keeps the reason Categories, while its category list is emptied and no statistic is sent.
TEST_F(ResponseSide, ARefusingApproverLetsThePageGoAndSaysSo)
{
    StartWith({1, 1});
    approver.approve = false;
    auto session = Open();
    ASSERT_EQ(cloud.Answer(0, Categorized({114})), oxa::result::Ok);

    const Decided decided = Ask(*session);

    EXPECT_EQ(decided.answer, oxa::result::Ok);
    EXPECT_EQ(decided.verdict.serviceVerdict.recommendedAction, RecommendedAction::Allow);
    EXPECT_EQ(decided.verdict.serviceVerdict.verdictReason, VerdictReason::Categories);
    EXPECT_TRUE(decided.verdict.serviceVerdict.isFinal);
    EXPECT_THAT(CategoriesOf(decided.verdict), IsEmpty());
    EXPECT_THAT(events.Events(), ElementsAre(Event{"allowed 1", Browser()}));
    EXPECT_THAT(statistics.Verdicts(), IsEmpty());
    // The trace names the URL as received and the process id, unlike the question to the approver,
    // which carries the normalized URL.
    EXPECT_THAT(TracesAt(700), Contains("Trying to approve url = http://Harmful.Example.com/Page from pid = 4100"));
    EXPECT_THAT(TracesAt(700), Contains("Approvement status = 0"));
}

// A failed question must not use up the answer. The first GetVerdict returns the approver's code
// and sends no event; the second finds the same answer and blocks.
TEST_F(ResponseSide, AFailingApproverFailsTheVerdictAndKeepsTheAnswer)
{
    StartWith({1, 1});
    approver.failure = HostFailure;
    auto session = Open();
    ASSERT_EQ(cloud.Answer(0, Categorized({113})), oxa::result::Ok);

    EXPECT_EQ(Ask(*session).answer, HostFailure);
    EXPECT_THAT(events.Events(), IsEmpty());

    approver.failure = oxa::result::Ok;
    const Decided decided = Ask(*session);
    EXPECT_EQ(decided.verdict.serviceVerdict.recommendedAction, RecommendedAction::Deny);
    EXPECT_THAT(TracesAt(700), Contains("Approvement status = 1"));
}

// The statistics are sent one by one for 113 and 114, and a failure of the first does not stop the
// second. Each failure is traced at level 300, and neither changes the verdict, the event or the
// result of GetVerdict.
TEST_F(ResponseSide, AStatisticThatCannotBeSentLeavesTheBlockStanding)
{
    StartWith({1, 1});
    statistics.failure = HostFailure;
    auto session = Open();
    ASSERT_EQ(cloud.Answer(0, Categorized({113, 114})), oxa::result::Ok);

    const Decided decided = Ask(*session);

    EXPECT_EQ(decided.answer, oxa::result::Ok);
    EXPECT_EQ(decided.verdict.serviceVerdict.recommendedAction, RecommendedAction::Deny);
    EXPECT_THAT(events.Events(), ElementsAre(Event{"blocked", Browser()}));
    const auto errors = TracesAt(300);
    ASSERT_THAT(errors, SizeIs(2)) << "one for each statistic";
    for (const auto& error : errors) {
        // Only the start of the message is compared, so the details that follow the exception name
        // are free to vary.
        EXPECT_TRUE(error.starts_with("wz::harmful::ResponseSession::SendStatistics failed: "
                                      "CheckResultFailedException"))
            << error;
    }
}

// The record is filled from the response itself: URL, referer and host address have to match what
// Response() put in, with the URL in its received form and not the normalized one.
TEST_F(ResponseSide, TheStatisticDescribesTheResponseAndItsClient)
{
    StartWith({1, 1});
    auto session = Open();
    ASSERT_EQ(cloud.Answer(0, Categorized({113})), oxa::result::Ok);
    ASSERT_EQ(Ask(*session).answer, oxa::result::Ok);

    const auto kept = statistics.Kept();
    ASSERT_THAT(kept, SizeIs(1));
    const auto& record = kept.front();
    EXPECT_EQ(Text(record.url), Url) << "as received";
    EXPECT_EQ(Text(record.referer), "http://ref.example.com/");
    EXPECT_EQ(Text(record.hostIp), "192.0.2.7:80");
    EXPECT_EQ(record.client, 2);
    EXPECT_FALSE(record.silent);
    EXPECT_EQ(record.application.fileSize, 4096U);
    EXPECT_EQ(Text(record.verdict), "UFO:(blocked.adware)");
}

// The page has already been let through with the default verdict when the answer arrives, so
// blocking it is left to the browser. There is one block call for the page, but one missed event
// for each of the two blocked categories.
TEST_F(ResponseSide, ALateBlockingAnswerAsksTheBrowserOnceAndReportsEachBlockedCategory)
{
    StartWith({1, 1});
    auto session = Open();
    ASSERT_EQ(Ask(*session).answer, oxa::result::Ok);
    // Releasing the session does not cancel the lookup, which stays open and can still be answered
    // below.
    session.Reset();
    EXPECT_THAT(browser.Blocks(), IsEmpty()) << "the request is still under way";

    ASSERT_EQ(cloud.Answer(0, Categorized({113, 114})), oxa::result::Ok);

    EXPECT_THAT(browser.Blocks(), ElementsAre(BlockCall{Url, BrowserPid, false}));
    EXPECT_THAT(events.Events(), ElementsAre(Event{"missed", Browser()}, Event{"missed", Browser()}));
    EXPECT_THAT(approver.questions, IsEmpty()) << "nobody is asked about a page that has gone";
    EXPECT_THAT(statistics.Verdicts(), IsEmpty());
    const auto infos = TracesAt(700);
    EXPECT_THAT(infos, Contains("wz::harmful::CloudResponseNotifier::HandleMissedDetect, handle result = 0x00000000"));
    // Counted because Contains would be satisfied by a single trace, and one is due for each
    // blocked category.
    EXPECT_EQ(std::count(infos.begin(), infos.end(),
                         "wz::harmful::CloudResponseNotifier::ReportDetectionMissed; url = "
                         "http://Harmful.Example.com/Page; pid = 4100"),
              2);
}

// Here the answer comes in time, but nobody asks for a verdict. While the session is open the
// answer waits, and the release then treats it as late. Only the second setting is on, so 113 is
// passed over and a single missed event is sent for 114.
TEST_F(ResponseSide, AnAnswerThatNoVerdictTookIsLateWhenTheSessionEnds)
{
    StartWith({0, 1});
    auto session = Open();
    ASSERT_EQ(cloud.Answer(0, Categorized({113, 114})), oxa::result::Ok);
    EXPECT_THAT(browser.Blocks(), IsEmpty());

    session.Reset();

    EXPECT_THAT(browser.Blocks(), SizeIs(1));
    EXPECT_THAT(events.Events(), ElementsAre(Event{"missed", Browser()}));
}

// Two sessions give lookups 0 and 1. The first gets 114, which the settings {1, 0} do not block;
// the second fails. Neither leads to a block or an event, and the failure leaves only a trace at
// level 500.
TEST_F(ResponseSide, ALateAnswerThatDoesNotBlockAndAFailedRequestDoNothing)
{
    StartWith({1, 0});
    auto first = Open();
    auto second = Open();
    first.Reset();
    second.Reset();
    ASSERT_EQ(cloud.Answer(0, Categorized({114})), oxa::result::Ok);
    ASSERT_EQ(cloud.Fail(1, HostFailure), oxa::result::Ok);

    EXPECT_THAT(browser.Blocks(), IsEmpty());
    EXPECT_THAT(events.Events(), IsEmpty());
    EXPECT_THAT(TracesAt(500),
                Contains("Async request failed, result = 0x80000221, url = http://Harmful.Example.com/Page"));
}

// The report comes from another user than the one who opens the pages, so the white list is shared
// across users. It is consulted when a session is created, before the cloud.
TEST_F(ResponseSide, AReportedUrlGetsTheAllowedSessionForEveryUserFromThenOn)
{
    StartWith({1, 1});
    if (!provider.requests || !provider.responses) {
        FAIL() << "the provider made no filter factories";
    }
    const auto& feedback = provider.responses->services.verdictFeedback;
    ASSERT_EQ(feedback->OnFalsePositive(u"S-1-5-21-2000", "http://harmful.example.com/a*", 0), oxa::result::Ok);

    // The asterisk is part of this URL, so it is the same text as the reported one and matches it
    // exactly.
    auto listed = Open("http://harmful.example.com/a*");
    Decided decided = Ask(*listed);
    EXPECT_EQ(decided.verdict.serviceVerdict.recommendedAction, RecommendedAction::Allow);
    // NoReason sets this verdict apart from an allowed page that the cloud has looked at, which
    // has the reason Categories.
    EXPECT_EQ(decided.verdict.serviceVerdict.verdictReason, VerdictReason::NoReason);
    EXPECT_TRUE(decided.verdict.serviceVerdict.isFinal);
    EXPECT_THAT(cloud.Lookups(), IsEmpty()) << "a listed URL is not looked up";
    EXPECT_THAT(TracesAt(700),
                Contains("Url = http://harmful.example.com/a* is whitelisted, allowed session is created"));

    // The report is taken literally: another path of the site is still looked at.
    auto other = Open("http://harmful.example.com/abc");
    // The listed URL caused no lookup, so this one is the first and is answered as number 0.
    EXPECT_THAT(cloud.Lookups(), SizeIs(1));
    ASSERT_EQ(cloud.Answer(0, Categorized({114})), oxa::result::Ok);
    EXPECT_EQ(Ask(*other).verdict.serviceVerdict.recommendedAction, RecommendedAction::Deny);
}

// An empty URL, a missing content blocker and a null output pointer are each answered with
// UnknownException.
TEST_F(ResponseSide, RefusesAResponseItCannotWatch)
{
    StartWith({1, 1});
    oxa::objptr_t<web_site_control::IWebSiteControlFacadeSession> opened;
    auto withoutUrl = Response("");
    EXPECT_EQ(provider.sessions->CreateSession(User, withoutUrl, opened.Receive()), oxa::result::UnknownException);
    auto withoutBlocker = Response();
    withoutBlocker.contentBlocker.Reset();
    EXPECT_EQ(provider.sessions->CreateSession(User, withoutBlocker, opened.Receive()), oxa::result::UnknownException);
    EXPECT_EQ(provider.sessions->CreateSession(User, Response(), nullptr), oxa::result::UnknownException);
    // Set last, so that the refusals above cannot come from the cloud. Its own code is passed on
    // unchanged.
    cloud.lookupFailure = HostFailure;
    EXPECT_EQ(provider.sessions->CreateSession(User, Response(), opened.Receive()), HostFailure);
    EXPECT_FALSE(opened);
}

// Analyze answers at once with Allow and the reason WhiteList, without waiting for the lookup it
// has started.
TEST_F(ResponseSide, TheRequestSideOnlyWarmsTheCache)
{
    StartWith({1, 1});
    web_site_control::RequestInfo request;
    request.url = Url;
    Verdict verdict;
    ASSERT_EQ(provider.analyzer->Analyze(User, request, verdict), oxa::result::Ok);
    EXPECT_EQ(verdict.serviceVerdict.recommendedAction, RecommendedAction::Allow);
    EXPECT_EQ(verdict.serviceVerdict.verdictReason, VerdictReason::WhiteList);
    ASSERT_THAT(cloud.Lookups(), SizeIs(1));
    EXPECT_EQ(cloud.Lookups().front().mode, url_reputation::AnalyzerMode::CloudOnly);
    // Category 114 would block on the response side with these settings. Here the answer has no
    // listener that reports it, so no event follows.
    EXPECT_EQ(cloud.Answer(0, Categorized({114})), oxa::result::Ok);
    EXPECT_THAT(events.Events(), IsEmpty());
}

TEST_F(ResponseSide, TheBlockPageIsTheHarmfulPageOfTheClientsCulture)
{
    StartWith({1, 1});
    parental_control::web_site_control::BlockPageParameters request;
    request.url = Url;
    request.verdictReason = VerdictReason::Categories;
    // The id given here has to appear at the end of the page text, which shows that the category
    // reaches the page along with the URL.
    request.categories.push_back({CategoryReason::Cloud, 114});
    request.processId = BrowserPid;
    oxa::string8_t page;
    if (!provider.requests || !provider.responses) {
        FAIL() << "the provider made no filter factories";
    }
    // The page is taken from the provider of the request side, so a block page can be had without
    // any session being opened.
    ASSERT_EQ(provider.requests->services.responseProvider->GetResponse(&request, &page), oxa::result::Ok);
    EXPECT_EQ(Text(page), "harmful page of http://Harmful.Example.com/Page 114");
}

} // namespace
} // namespace wz::tests::harmful_monitor
