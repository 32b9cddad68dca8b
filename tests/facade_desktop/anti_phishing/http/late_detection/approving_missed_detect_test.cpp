// A late cloud detection of a delivered page: approved once more, then handed to the browser, and
// reported when the browser cannot block it either.
#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"
#include "facade_desktop/anti_phishing/http/late_detection/approving_missed_detect.h"
#include "late_detection_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::BlockRequest;
using namespace wz::tests::anti_phishing;

// Puts the late-answer chain together: LateAnswer calls SendBlockEvent on m_missedDetect, which
// puts the question to m_intercepting and, unless the user refuses the block, goes on to the
// browser's blocker. A page that stays shown comes back to m_dispatcher, which tells the drovan
// messenger and m_events. The dispatcher also sends a closing clean verdict when its session ends
// without a report, so the tests that check events drop both m_dispatcher and m_missedDetect
// before they read them.
class ApprovingMissedDetect : public LateDetectionHost
{
protected:
    ~ApprovingMissedDetect() override
    {
        // The outermost object goes first, as it was made from the other two. The base destructor
        // then expects that no reference to m_events is left.
        m_missedDetect.Reset();
        m_intercepting.Reset();
        m_dispatcher.Reset();
    }

    // What the cloud listener calls when the late phishing answer comes.
    oxa::result_t LateAnswer()
    {
        return m_missedDetect->SendBlockEvent();
    }

    // Members are initialized in the order of declaration, so this one and m_dispatcher must stay
    // above m_missedDetect, which is built from both.
    oxa::objptr_t<wz::anti_phishing::IInterceptingVerdictApprover> m_intercepting =
        wz::anti_phishing::CreateInterceptingVerdictApprover(&m_core.locator, &m_approver, &m_whiteList, PageUrl);
    oxa::objptr_t<wz::anti_phishing::IFilterEventsDispatcher> m_dispatcher = Dispatcher(&m_events);
    // m_dispatcher goes in twice: to the browser's part, for pages it cannot block, and to the
    // wrapper, for a refusal. The pointer from BrowserBlock is a temporary that ends with this
    // initializer.
    oxa::objptr_t<wz::http::IHttpMissedDetect> m_missedDetect = wz::anti_phishing::http::CreateApprovingMissedDetect(
        &m_core.locator, m_intercepting.Get(), BrowserBlock(m_dispatcher.Get()).Get(), m_dispatcher.Get(), PageUrl16,
        BrowserPid);
};

struct LateCase
{
    const char* name;
    std::uint8_t approves;
    // A failure is not a refusal: with approves at 0 in both rows, Refused stops before the
    // browser and ApproverFailed still reaches it.
    oxa::result_t approverFailure;
    // What the browser's content blocker answers.
    std::int32_t blockResult;
    bool expectBrowserAsked;
    // The part of the trace after the URL, so that the rows need not repeat PageUrl.
    const char* expectTrace;
    friend void PrintTo(const LateCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }
};

class LateAnswers : public ApprovingMissedDetect, public ::testing::WithParamInterface<LateCase>
{};

// The question is the cloud's, for the session's URL and process, with neither referer nor target.
TEST_P(LateAnswers, GoToTheBrowserUnlessTheUserChoseToOpenThePage)
{
    const LateCase& test = GetParam();
    m_approver.approves = test.approves;
    m_approver.failure = test.approverFailure;
    m_blocker.SetAnswer(test.blockResult);

    // Ok holds for the failing approver too; its code shows up in the trace alone.
    EXPECT_EQ(LateAnswer(), oxa::result::Ok);

    EXPECT_THAT(m_approver.questions.All(), ElementsAre(std::string(PageUrl) + " '' 4100 3 ''"));
    EXPECT_EQ(m_blocker.Requests().size(), test.expectBrowserAsked ? 1U : 0U);
    EXPECT_THAT(Traces(oxa::trace_level::Info, "ApprovingMissedDetect"),
                ElementsAre("wz::anti_phishing::http::ApprovingMissedDetect::OnMissedDetect"));
    EXPECT_THAT(Traces(oxa::trace_level::Info, "Approve result"),
                ElementsAre(std::string("Approve result: url=") + PageUrl + test.expectTrace));
}

INSTANTIATE_TEST_SUITE_P(
    ApprovingMissedDetect, LateAnswers,
    ::testing::Values(LateCase{"Approved", 1, oxa::result::Ok, 0, true, ", approved=1, approveResult=0x00000000"},
                      LateCase{"Refused", 0, oxa::result::Ok, 1, false, ", approved=0, approveResult=0x00000000"},
                      LateCase{"ApproverFailed", 0, HostFailure, 1, true, ", approved=0, approveResult=0x80000045"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The refusal is the session's outcome, and the URL passes from now on.
TEST_F(ApprovingMissedDetect, ARefusalIsReportedAsARefusedCloudDetection)
{
    m_approver.approves = 0;

    EXPECT_EQ(LateAnswer(), oxa::result::Ok);
    // Ending the session here would add a clean verdict if the refusal had not counted as a
    // report.
    m_dispatcher.Reset();
    m_missedDetect.Reset();

    EXPECT_THAT(m_blocker.Requests(), IsEmpty());
    EXPECT_THAT(LateDetectionMessages(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::FinalVerdict, 1, DetectSource::Cloud)));
    EXPECT_EQ(m_whiteList.Urls().count(PageUrl), 1U);
}

// The browser's answer 1: the page stays shown. The host hears of it once, through the drovan
// message and the sink.
TEST_F(ApprovingMissedDetect, APageTheBrowserCannotBlockIsReported)
{
    EXPECT_EQ(LateAnswer(), oxa::result::Ok);
    m_dispatcher.Reset();
    m_missedDetect.Reset();

    EXPECT_THAT(m_blocker.Requests(), ElementsAre(BlockRequest{PageUrl, BrowserPid}));
    EXPECT_EQ(LateDetectionMessages().size(), 1U);
    // The 0 is not compared as given: Event puts 1 in its place for every kind but a final
    // verdict.
    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::NotBlockedDetection, 0, DetectSource::Cloud)));
}

TEST_F(ApprovingMissedDetect, APageTheBrowserBlocksEndsTheSessionAsClean)
{
    m_blocker.SetAnswer(0);

    EXPECT_EQ(LateAnswer(), oxa::result::Ok);
    m_dispatcher.Reset();
    m_missedDetect.Reset();

    EXPECT_THAT(LateDetectionMessages(), IsEmpty());
    // The source is None, not Cloud: this is the closing report of a session that had none before.
    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::FinalVerdict, 0, DetectSource::None)));
}

TEST_F(ApprovingMissedDetect, TheBrowsersFailureIsTheAnswer)
{
    // Unlike the approver's failure, this one is returned to the cloud listener.
    m_blocker.SetFailure(HostFailure);
    EXPECT_EQ(LateAnswer(), HostFailure);
}

TEST_F(ApprovingMissedDetect, AnswersTheMissedDetectInterfaceAndNeedsWhatItWraps)
{
    oxa::objptr_t<wz::http::IHttpMissedDetect> queried;
    EXPECT_EQ(m_missedDetect->QueryInterface(wz::http::IHttpMissedDetect::Iid, queried.ReceiveObject()),
              oxa::result::Ok);
    EXPECT_EQ(queried.Get(), m_missedDetect.Get());

    // Each call leaves out one object and passes valid ones for the rest, so the exception can be
    // put down to the null argument.
    EXPECT_THROW(wz::anti_phishing::http::CreateApprovingMissedDetect(&m_core.locator, nullptr, m_missedDetect.Get(),
                                                                      m_dispatcher.Get(), PageUrl16, BrowserPid),
                 oxa::CheckFailedException);
    EXPECT_THROW(wz::anti_phishing::http::CreateApprovingMissedDetect(&m_core.locator, &m_approver, nullptr,
                                                                      m_dispatcher.Get(), PageUrl16, BrowserPid),
                 oxa::CheckFailedException);
    EXPECT_THROW(wz::anti_phishing::http::CreateApprovingMissedDetect(
                     &m_core.locator, &m_approver, m_missedDetect.Get(), nullptr, PageUrl16, BrowserPid),
                 oxa::CheckFailedException);
}

} // namespace
