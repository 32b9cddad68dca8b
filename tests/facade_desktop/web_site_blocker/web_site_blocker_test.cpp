#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "site_blocker_test_host.h"
#include "verdict_view.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::test::CloudAnswer;
using wz::test::Dispatch;
using wz::test::FinalAllow;
using wz::test::FinalDeny;
using wz::test::NoCloudAnswer;
using wz::test::Pending;
using wz::test::SiteBlockedEvent;
using wz::test::View;
using wz::test::WhiteListed;
namespace wsc = wz::web_site_control;

constexpr const char16_t* User = u"S-1-5-21-1004";
constexpr const char* ProhibitedUrl = "http://prohibited.example.com/";
constexpr const char16_t* ProhibitedUrl16 = u"http://prohibited.example.com/";
constexpr std::int32_t ClientProcess = 4321;

constexpr const char* DenyText =
    " { recommendedAction: Deny, verdictReason: Categories, categories:  [  { id: 21, reason: "
    "Cloud }  ] , isFinal: 1 } ";

class WebSiteBlockerTest : public ::testing::Test
{
protected:
    WebSiteBlockerTest()
    {
        m_analyzer = wz::test::CreateBlocker(m_host);
        m_sessions = oxa::query_interface_cast<wsc::IWebSiteControlFacadeSessionFactory>(m_analyzer.Get());
        m_feedback = oxa::query_interface_cast<wsc::IVerdictFeedback>(m_analyzer.Get());
    }

    wsc::Verdict Analyze(const char* url)
    {
        wsc::RequestInfo request;
        request.url = url;
        request.processId = ClientProcess;
        wsc::Verdict verdict;
        EXPECT_EQ(m_analyzer->Analyze(User, request, verdict), oxa::result::Ok) << url;
        return verdict;
    }

    oxa::objptr_t<wsc::IWebSiteControlFacadeSession> Session(const char* url)
    {
        wsc::ResponseInfo response;
        response.url = url;
        response.processId = ClientProcess;
        oxa::objptr_t<wsc::IWebSiteControlFacadeSession> session;
        EXPECT_EQ(m_sessions->CreateSession(User, response, session.Receive()), oxa::result::Ok) << url;
        return session;
    }

    static wsc::Verdict VerdictOf(wsc::IWebSiteControlFacadeSession& session)
    {
        wsc::Verdict verdict;
        EXPECT_EQ(session.GetVerdict(verdict), oxa::result::Ok);
        return verdict;
    }

    std::vector<SiteBlockedEvent> Blocked(std::size_t count) const
    {
        return std::vector<SiteBlockedEvent>(count, SiteBlockedEvent{ProhibitedUrl16, {21}, 0, 1});
    }

    wz::test::SiteBlockerServices m_host;
    oxa::objptr_t<wsc::IWebSiteControlUrlAnalyzer> m_analyzer;
    oxa::objptr_t<wsc::IWebSiteControlFacadeSessionFactory> m_sessions;
    oxa::objptr_t<wsc::IVerdictFeedback> m_feedback;
};

TEST_F(WebSiteBlockerTest, AProhibitedCategoryInTheCacheDeniesTheRequest)
{
    m_host.cloud.Cache(ProhibitedUrl16, CloudAnswer({21, 5}));

    EXPECT_EQ(View(Analyze(ProhibitedUrl)), FinalDeny({21}));

    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                Contains(std::string("Cache hit: ") + ProhibitedUrl + ", verdict: " + DenyText));
    EXPECT_EQ(m_host.events.Events(), Blocked(1));
    EXPECT_THAT(m_host.cloud.LookupUrls(), IsEmpty());
}

struct AnswerCase
{
    std::vector<std::uint32_t> categories;
    wz::test::VerdictView verdict;
};

// The final verdict of an answer holds each prohibited category once, whatever the answer repeats.
std::vector<AnswerCase> AnswerCases()
{
    return {
        {{21, 5}, FinalDeny({21})}, {{21, 21}, FinalDeny({21})}, {{5, 3, 21}, FinalDeny({21})}, {{5, 3}, FinalAllow},
        {{}, FinalAllow},
    };
}

TEST_F(WebSiteBlockerTest, TheRequestAndTheResponseSideDecideAlike)
{
    for (const auto& [categories, expected] : AnswerCases()) {
        const auto answer = CloudAnswer(categories);
        m_host.cloud.Cache(ProhibitedUrl16, answer);
        EXPECT_EQ(View(Analyze(ProhibitedUrl)), expected) << ::testing::PrintToString(categories);

        const auto session = Session(ProhibitedUrl);
        m_host.cloud.Answer(m_host.cloud.LookupUrls().size() - 1, answer);
        EXPECT_EQ(View(VerdictOf(*session)), expected) << ::testing::PrintToString(categories);
    }
}

TEST_F(WebSiteBlockerTest, ACacheMissIsPendingAndAsksTheCloudOncePerRequest)
{
    EXPECT_EQ(View(Analyze(ProhibitedUrl)), Pending);
    EXPECT_EQ(m_host.cloud.LookupUrls().size(), 1U);
    EXPECT_EQ(View(Analyze(ProhibitedUrl)), Pending);

    EXPECT_THAT(m_host.cloud.LookupUrls(), ElementsAre(ProhibitedUrl16, ProhibitedUrl16));
    EXPECT_EQ(m_host.cloud.Modes(),
              (std::vector{wz::url_reputation::AnalyzerMode::CacheOnly, wz::url_reputation::AnalyzerMode::CloudOnly}));
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info), Contains(std::string("Cache miss: ") + ProhibitedUrl));
    EXPECT_THAT(m_host.events.Events(), IsEmpty());
}

TEST_F(WebSiteBlockerTest, ASessionWithoutAnAnswerStaysPending)
{
    const auto session = Session(ProhibitedUrl);
    ASSERT_THAT(m_host.cloud.LookupUrls(), ElementsAre(ProhibitedUrl16));
    EXPECT_EQ(View(VerdictOf(*session)), Pending);

    m_host.cloud.Answer(0, NoCloudAnswer());
    EXPECT_EQ(View(VerdictOf(*session)), Pending);
    EXPECT_EQ(View(VerdictOf(*session)), Pending);
    EXPECT_THAT(m_host.events.Events(), IsEmpty());
}

TEST_F(WebSiteBlockerTest, EveryVerdictOfAProhibitedAnswerIsReported)
{
    const auto session = Session(ProhibitedUrl);
    m_host.cloud.Answer(0, CloudAnswer({21}));

    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(View(VerdictOf(*session)), FinalDeny({21}));
    }

    EXPECT_EQ(m_host.events.Events(), Blocked(3));
    EXPECT_EQ(m_host.Traces(oxa::trace_level::Info),
              std::vector<std::string>(3, std::string("Final verdict: ") + DenyText));
}

TEST_F(WebSiteBlockerTest, AFailingEventsSinkChangesNoVerdict)
{
    m_host.events.Answer(oxa::result::UnspecifiedError);
    m_host.cloud.Cache(ProhibitedUrl16, CloudAnswer({21}));
    EXPECT_EQ(View(Analyze(ProhibitedUrl)), FinalDeny({21}));

    const auto session = Session(ProhibitedUrl);
    m_host.cloud.Answer(0, CloudAnswer({21}));
    EXPECT_EQ(View(VerdictOf(*session)), FinalDeny({21}));
    EXPECT_EQ(m_host.events.Events(), Blocked(2));
}

struct LateCase
{
    std::vector<std::uint32_t> categories;
    bool missed;

    friend void PrintTo(const LateCase& late, std::ostream* stream)
    {
        *stream << ::testing::PrintToString(late.categories) << (late.missed ? " missed" : " passed");
    }
};

class LateAnswer : public WebSiteBlockerTest, public ::testing::WithParamInterface<LateCase>
{};

// The browser is asked to block the page in the client's process, as the response named it.
TEST_P(LateAnswer, AProhibitedOneIsDispatchedOnceForTheResponsesProcess)
{
    auto session = Session(ProhibitedUrl);
    EXPECT_EQ(View(VerdictOf(*session)), Pending);
    session.Reset();

    m_host.cloud.Answer(0, CloudAnswer(GetParam().categories));

    const auto expected =
        GetParam().missed ? std::vector<Dispatch>{{ProhibitedUrl16, ClientProcess}} : std::vector<Dispatch>{};
    EXPECT_EQ(m_host.dispatchers.Created(), expected);
    EXPECT_EQ(m_host.dispatchers.Sends(), expected.size());
    if (GetParam().missed) {
        EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                    Contains(std::string("OnNotBlockedDetect: ") + ProhibitedUrl));
        EXPECT_THAT(m_host.Traces(oxa::trace_level::Info), Contains("Call OnMissedDetect result: 0x00000000"));
    }
    EXPECT_THAT(m_host.events.Events(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswer,
                         ::testing::Values(LateCase{{5, 21}, true}, LateCase{{5}, false}, LateCase{{}, false}));

// An answer that came while the session lived, but after it last asked, was never acted on.
TEST_F(WebSiteBlockerTest, AnAnswerNoVerdictSawIsLateWhenTheSessionEnds)
{
    auto session = Session(ProhibitedUrl);
    EXPECT_EQ(View(VerdictOf(*session)), Pending);
    ASSERT_EQ(m_host.cloud.Tell(0, CloudAnswer({21})), oxa::result::Ok);
    EXPECT_THAT(m_host.dispatchers.Created(), IsEmpty());

    session.Reset();
    EXPECT_EQ(m_host.dispatchers.Created(), (std::vector<Dispatch>{{ProhibitedUrl16, ClientProcess}}));

    // The cloud's end of the request, later, changes nothing.
    m_host.cloud.DropAll();
    EXPECT_EQ(m_host.dispatchers.Sends(), 1U);
    EXPECT_THAT(m_host.events.Events(), IsEmpty());
}

TEST_F(WebSiteBlockerTest, AnAnswerAVerdictSawIsNeverLate)
{
    auto session = Session(ProhibitedUrl);
    m_host.cloud.Answer(0, CloudAnswer({21}));
    EXPECT_EQ(View(VerdictOf(*session)), FinalDeny({21}));
    session.Reset();

    EXPECT_THAT(m_host.dispatchers.Created(), IsEmpty());
    EXPECT_EQ(m_host.events.Events(), Blocked(1));
}

TEST_F(WebSiteBlockerTest, AReportedUrlPassesWithoutTheCloud)
{
    m_host.cloud.Cache(ProhibitedUrl16, CloudAnswer({21}));
    ASSERT_EQ(m_feedback->OnFalsePositive(User, ProhibitedUrl, true), oxa::result::Ok);

    EXPECT_EQ(View(Analyze(ProhibitedUrl)), WhiteListed);
    EXPECT_EQ(View(VerdictOf(*Session(ProhibitedUrl))), FinalAllow);

    EXPECT_EQ(m_host.cloud.CacheQueries(), 0U);
    EXPECT_THAT(m_host.cloud.LookupUrls(), IsEmpty());
    EXPECT_THAT(m_host.events.Events(), IsEmpty());
    EXPECT_EQ(m_host.Traces(oxa::trace_level::Info),
              (std::vector<std::string>{std::string("Add to temp white list: ") + ProhibitedUrl,
                                        std::string("White listed: ") + ProhibitedUrl,
                                        std::string("White listed (dummy session): ") + ProhibitedUrl}));
}

// A '*' in a reported URL stands for itself: the report frees no other page of the site.
TEST_F(WebSiteBlockerTest, AReportedUrlIsTakenLiterally)
{
    m_host.cloud.Cache(u"http://prohibited.example.com/other", CloudAnswer({21}));
    ASSERT_EQ(m_feedback->OnFalsePositive(User, "http://prohibited.example.com/*", false), oxa::result::Ok);

    EXPECT_EQ(View(Analyze("http://prohibited.example.com/*")), WhiteListed);
    EXPECT_EQ(View(Analyze("http://prohibited.example.com/other")), FinalDeny({21}));
}

TEST_F(WebSiteBlockerTest, AFailedRequestFailsEveryLaterVerdict)
{
    const auto session = Session(ProhibitedUrl);
    m_host.cloud.Fail(0, oxa::result::InvalidArgument);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), ElementsAre("OnRequestFailed: -2147483578"));

    for (int call = 0; call < 2; ++call) {
        wsc::Verdict verdict;
        EXPECT_EQ(session->GetVerdict(verdict), oxa::result::UnspecifiedError);
    }

    const auto errors = m_host.Traces(oxa::trace_level::Error);
    ASSERT_GE(errors.size(), 2U);
    EXPECT_EQ(errors[1], "State FAIL");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "State FAIL"), 2);
    EXPECT_THAT(m_host.events.Events(), IsEmpty());
}

} // namespace
