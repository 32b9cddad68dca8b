#include "dnt_http_test_host.h"
#include "facade_desktop/dnt/http/tracking_detect_sender.h"
#include "internal/oxa/exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace wz::tests::dnt {
namespace {

using wz::dnt_engine::ProcessingResult;
using wz::dnt_engine::TrackingServiceCategory;

constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000046);
constexpr oxa::result_t Ignored = pipeline::SessionIgnored;
constexpr oxa::result_t Created = pipeline::FilterCreated;

wz::dnt_engine::DntVerdict TrackerVerdict(ProcessingResult result = ProcessingResult::Blocked)
{
    return {result, {u"Tracker Net", 17, TrackingServiceCategory::WebAnalytics}};
}

std::vector<oxa::result_t> AnswersOf(const std::vector<RequestAnswer>& answers)
{
    std::vector<oxa::result_t> codes;
    codes.reserve(answers.size());
    for (const RequestAnswer& answer : answers) {
        codes.push_back(answer.answer);
    }
    return codes;
}

using DntFilterFactories = DntHttpHost;

TEST_F(DntFilterFactories, ATrackerOfAPageIsJudgedOnTheRequestAndReportedToTheDispatcherAndTheCloud)
{
    sessions.script.verdict = TrackerVerdict();
    Register();

    const host::ExchangeReport report = Run();

    ASSERT_EQ(requestProbe.Answers().size(), 1U);
    EXPECT_EQ(requestProbe.Answers()[0].answer, Created);
    EXPECT_EQ(requestProbe.Answers()[0].letGoCalls, 1);
    EXPECT_EQ(sessions.Urls(), std::vector<std::u16string>{u"http://www.example.org/news?id=1"});
    EXPECT_EQ(sessions.Session(0).Calls(), (std::vector<std::string>{"request", "verdict"}));
    // No context was left, so the response side leaves the exchange alone.
    EXPECT_EQ(responseProbe.Answers(), std::vector<oxa::result_t>{Ignored});
    EXPECT_TRUE(report.server.complete);

    const auto events = dispatcher.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].verdict, TrackerVerdict());
    EXPECT_EQ(events[0].pageUrl, u"http://www.example.org/news?id=1");
    EXPECT_EQ(events[0].requestUrl, u"http://tracker.example.net/t.gif");

    const auto detections = SentDetections();
    ASSERT_EQ(detections.size(), 1U);
    EXPECT_EQ(detections[0].referrer, "http://www.example.org");
    EXPECT_EQ(detections[0].trackingServiceName, "Tracker Net");
    EXPECT_EQ(detections[0].trackingServiceCategory, 2);
    EXPECT_EQ(detections[0].browser, SupportedBrowserType);
    EXPECT_EQ(std::tie(detections[0].browserVersion.major, detections[0].browserVersion.minor,
                       detections[0].browserVersion.revision, detections[0].browserVersion.build),
              std::tie(Browser.major, Browser.minor, Browser.revision, Browser.build));

    EXPECT_EQ(Traces("wz::dnt::RequestFilterFactory::Create"),
              std::vector<std::string>{"700 wz::dnt::RequestFilterFactory::Create requestUrl= "
                                       "http://tracker.example.net/t.gif, m_skipTrustedUrl= 0, "
                                       "IsSessionUrlTrusted(session)= 0"});
    EXPECT_EQ(Traces("Session Verdict on request: "),
              std::vector<std::string>{"700 Session Verdict on request: { result: Blocked (2), trackingServiceInfo: "
                                       "{ name: Tracker Net, id: 17, category: WebAnalytics (2)}}"});
    EXPECT_EQ(Traces("Send to PNX"), std::vector<std::string>{"700 Send to PNX: pnx::stat::dnt::DntTrackingDetect "
                                                              "for referer: http://www.example.org/news?id=1"});
}

TEST_F(DntFilterFactories, TheVerdictIsAskedForWithTheDefaultsOfAnUntouchedVerdict)
{
    Register();
    Run();
    const wz::dnt_engine::DntVerdict untouched{ProcessingResult::NotDetected,
                                               {u"", 0, TrackingServiceCategory::SocialNetwork}};
    EXPECT_EQ(sessions.Session(0).HandedIn(), std::vector<wz::dnt_engine::DntVerdict>{untouched});
}

TEST_F(DntFilterFactories, TheDispatchersAnswerDoesNotChangeTheExchange)
{
    sessions.script.verdict = TrackerVerdict();
    dispatcher.answer = HostFailure;
    Register();
    Run();
    EXPECT_EQ(AnswersOf(requestProbe.Answers()), std::vector<oxa::result_t>{Created});
    EXPECT_EQ(SentDetections().size(), 1U);
}

// Each result the engine can give: only NotDetected sends no record.
class VerdictResults : public DntHttpHost, public ::testing::WithParamInterface<std::tuple<ProcessingResult, bool>>
{};

TEST_P(VerdictResults, SendARecordWhenATrackingServiceWasFound)
{
    const auto& [result, recorded] = GetParam();
    sessions.script.verdict = TrackerVerdict(result);
    Register();
    Run();
    EXPECT_EQ(dispatcher.Events().size(), 1U);
    EXPECT_EQ(SentDetections().size(), recorded ? 1U : 0U);
    EXPECT_EQ(Traces("Send to PNX").size(), recorded ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(DntFilterFactories, VerdictResults,
                         ::testing::Values(std::tuple{ProcessingResult::NotDetected, false},
                                           std::tuple{ProcessingResult::Detected, true},
                                           std::tuple{ProcessingResult::Blocked, true},
                                           std::tuple{ProcessingResult::BlockFailed, true}));

struct Admission
{
    bool skipTrustedUrl;
    std::uint32_t flags;
    std::string method;
    bool filtered;
};

class Admissions : public DntHttpHost, public ::testing::WithParamInterface<Admission>
{};

TEST_P(Admissions, LeaveAloneTrustedUrlsWhenAskedToAndMethodsThatNoFilterLooksAt)
{
    const Admission& admission = GetParam();
    Register(admission.skipTrustedUrl);
    Run({.method = admission.method, .flags = admission.flags});

    EXPECT_EQ(AnswersOf(requestProbe.Answers()), std::vector<oxa::result_t>{admission.filtered ? Created : Ignored});
    EXPECT_EQ(sessions.Urls().size(), admission.filtered ? 1U : 0U);
    EXPECT_EQ(Traces("Ignore session").size(), admission.filtered ? 1U : 2U);
}

INSTANTIATE_TEST_SUITE_P(DntFilterFactories, Admissions,
                         ::testing::Values(Admission{true, pipeline::SessionUrlTrusted, "POST", false},
                                           Admission{false, pipeline::SessionUrlTrusted, "POST", true},
                                           Admission{true, 0, "POST", true}, Admission{false, 0, "patch", true},
                                           Admission{false, 0, "PUT", true}, Admission{false, 0, "DELETE", false},
                                           Admission{false, 0, "HEAD", false}));

TEST_F(DntFilterFactories, AnUnsupportedBrowserIsLeftAloneBeforeTheRequestIsRead)
{
    Register();
    for (const std::uint32_t processId : {OldBrowserPid, ToolPid}) {
        Run({.method = "DELETE", .processId = processId});
    }

    const auto answers = requestProbe.Answers();
    ASSERT_EQ(answers.size(), 2U);
    for (const RequestAnswer& answer : answers) {
        EXPECT_EQ(answer.answer, Ignored);
        EXPECT_EQ(answer.headerReads, 0);
        EXPECT_EQ(answer.letGoCalls, 0);
    }
    EXPECT_TRUE(sessions.Urls().empty());
    EXPECT_EQ(Traces("not supported browser"),
              std::vector<std::string>(2, "700 Skip traffic from not supported browser"));
}

TEST_F(DntFilterFactories, AClientThatTheMonitorDoesNotKnowFailsTheFactory)
{
    Register();
    Run({.processId = 9999});
    EXPECT_EQ(AnswersOf(requestProbe.Answers()), std::vector<oxa::result_t>{oxa::result::NotFound});
    EXPECT_TRUE(sessions.Urls().empty());
}

TEST_F(DntFilterFactories, ARequestWithoutRefererHasNoPageSoNoEventButItsTrackerIsStillReported)
{
    sessions.script.verdict = TrackerVerdict();
    Register();
    Run({.referer = ""});

    EXPECT_EQ(sessions.Urls(), std::vector<std::u16string>{u""});
    EXPECT_TRUE(dispatcher.Events().empty());
    const auto detections = SentDetections();
    ASSERT_EQ(detections.size(), 1U);
    EXPECT_EQ(detections[0].referrer, "");
    EXPECT_EQ(detections[0].trackingServiceName, "Tracker Net");
}

TEST_F(DntFilterFactories, ARefererThatIsNoUrlIsReportedEmptyAndTheExchangeGoesOn)
{
    sessions.script.verdict = TrackerVerdict();
    Register();
    Run({.referer = "http://["});

    EXPECT_EQ(AnswersOf(requestProbe.Answers()), std::vector<oxa::result_t>{Created});
    EXPECT_EQ(dispatcher.Events().size(), 1U);
    const auto detections = SentDetections();
    ASSERT_EQ(detections.size(), 1U);
    EXPECT_EQ(detections[0].referrer, "");
}

TEST_F(DntFilterFactories, AnEngineThatAsksForTheResponseJudgesThereWithOneVerdictInAll)
{
    sessions.script.needsResponse = true;
    sessions.script.verdict = TrackerVerdict();
    Register();

    Run();

    EXPECT_EQ(AnswersOf(requestProbe.Answers()), std::vector<oxa::result_t>{Created});
    EXPECT_EQ(requestProbe.Answers()[0].letGoCalls, 1);
    EXPECT_EQ(responseProbe.Answers(), std::vector<oxa::result_t>{Created});
    EXPECT_EQ(sessions.Session(0).Calls(), (std::vector<std::string>{"request", "response", "verdict"}));
    EXPECT_EQ(Traces("Need Response Processing"), std::vector<std::string>{"700 Need Response Processing"});
    EXPECT_EQ(Traces("wz::dnt::ResponseFilterFactory::Create"),
              std::vector<std::string>{"700 wz::dnt::ResponseFilterFactory::Create m_skipTrustedUrl=0, "
                                       "IsSessionUrlTrusted(session)=0"});
    EXPECT_EQ(Traces("Need to process: "), std::vector<std::string>{"700 Need to process: 1"});
    EXPECT_TRUE(Traces("Session Verdict on request").empty());
    EXPECT_EQ(Traces("Session Verdict on response: ").size(), 1U);

    const auto events = dispatcher.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].pageUrl, u"http://www.example.org/news?id=1");
    EXPECT_EQ(events[0].requestUrl, u"http://tracker.example.net/t.gif");
    const auto detections = SentDetections();
    ASSERT_EQ(detections.size(), 1U);
    EXPECT_EQ(detections[0].referrer, "http://www.example.org");
}

struct StageFailure
{
    EngineScript script;
    oxa::result_t answer;
    int letGoCalls;
};

class StageFailures : public DntHttpHost, public ::testing::WithParamInterface<StageFailure>
{};

TEST_P(StageFailures, LetTheRequestGoOnExactlyOnceUnlessTheEngineReplacedIt)
{
    const StageFailure& failure = GetParam();
    sessions.script = failure.script;
    Register();
    Run();

    const auto answers = requestProbe.Answers();
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].answer, failure.answer);
    EXPECT_EQ(answers[0].letGoCalls, failure.letGoCalls);
    EXPECT_TRUE(SentDetections().empty());
}

INSTANTIATE_TEST_SUITE_P(DntFilterFactories, StageFailures,
                         ::testing::Values(StageFailure{{.processRequest = HostFailure}, HostFailure, 1},
                                           StageFailure{{.getVerdict = HostFailure}, HostFailure, 1},
                                           StageFailure{
                                               {.processRequest = HostFailure, .replaces = true}, HostFailure, 0},
                                           StageFailure{{.replaces = true}, Created, 0}));

TEST_F(DntFilterFactories, AFailingSessionFactoryFailsTheFactoryBeforeAnyFilterExists)
{
    sessions.failure = HostFailure;
    Register();
    Run();
    const auto answers = requestProbe.Answers();
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].answer, HostFailure);
    EXPECT_EQ(answers[0].letGoCalls, 0);
}

TEST_F(DntFilterFactories, AResponseStageFailureFailsTheResponseFactory)
{
    sessions.script.needsResponse = true;
    sessions.script.processResponse = HostFailure;
    Register();
    Run();
    EXPECT_EQ(responseProbe.Answers(), std::vector<oxa::result_t>{HostFailure});
    EXPECT_TRUE(dispatcher.Events().empty());
}

struct ParentPage
{
    oxa::result_t answer;
    std::string page;
    oxa::result_t created;
    std::vector<std::u16string> sessionUrls;
};

class ParentPages : public DntHttpHost, public ::testing::WithParamInterface<ParentPage>
{};

TEST_P(ParentPages, GiveThePageOrFallBackToTheRefererWhenNoneIsKnown)
{
    const ParentPage& parent = GetParam();
    parentPages.answer = parent.answer;
    parentPages.page = parent.page;
    PublishParentPages();
    Register();
    Run();

    EXPECT_EQ(parentPages.Asked(),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"http://www.example.org/news?id=1", BrowserPid}}));
    EXPECT_EQ(AnswersOf(requestProbe.Answers()), std::vector<oxa::result_t>{parent.created});
    EXPECT_EQ(sessions.Urls(), parent.sessionUrls);
}

INSTANTIATE_TEST_SUITE_P(
    DntFilterFactories, ParentPages,
    ::testing::Values(ParentPage{oxa::result::Ok, "http://www.example.org/", Created, {u"http://www.example.org/"}},
                      ParentPage{oxa::result::NotFound, "", Created, {u"http://www.example.org/news?id=1"}},
                      ParentPage{HostFailure, "", HostFailure, {}}));

TEST_F(DntFilterFactories, AMissingParentPageProviderIsTracedOnce)
{
    Register();
    Run();
    EXPECT_EQ(
        Traces("IDntParentPageUrlProvider"),
        std::vector<std::string>{"500 wz.dnt.IDntParentPageUrlProvider not provided. It is not critical for now."});
}

TEST_F(DntFilterFactories, RefuseNullArgumentsAndANullLocator)
{
    Register();
    pipeline::IFilter* filter = nullptr;
    EXPECT_EQ(requestProbe.factory->CreateFilter(nullptr, &filter), oxa::result::UnknownException);
    EXPECT_EQ(responseProbe.factory->CreateFilter(nullptr, &filter), oxa::result::UnknownException);
    EXPECT_EQ(filter, nullptr);

    auto inputs = Inputs();
    inputs.locator = nullptr;
    EXPECT_THROW(wz::dnt::CreateRequestFilterFactory(inputs), oxa::CheckFailedException);
    EXPECT_THROW(wz::dnt::CreateResponseFilterFactory(inputs), oxa::CheckFailedException);
}

TEST(RefererOrigin, KeepsSchemeAndHostOnly)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"http://www.example.org/news?id=1", "http://www.example.org"},
        {"https://user:secret@a.example.org:8443/x/y#top", "https://a.example.org"},
        {"http://www.example.org", "http://www.example.org"},
        {"", ""},
        {"http://[", ""},
    };
    for (const auto& [referer, origin] : cases) {
        EXPECT_EQ(wz::dnt::RefererOrigin(referer.c_str()), origin.c_str()) << referer;
    }
}

} // namespace
} // namespace wz::tests::dnt
