// What one response session reports to the host: its outcome, a late detection the browser did
// not block (also as a drovan message), or, when it ends with neither, a clean page.
#include "drovan/detection.h"
#include "drovan/messaging.h"
#include "late_detection_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::AnalysisResult;
using namespace wz::tests::anti_phishing;

// The ask-action words that end every late detection, with the two late-detection words set.
constexpr std::array<std::uint64_t, 9> AskActionWords{0, 512, 0, 512, 512, 512, 0, 10000, 1};

AnalysisResult Result(std::uint8_t detected, DetectSource source, std::uint8_t approved, const char16_t* target = u"")
{
    AnalysisResult result;
    result.phishingDetected = detected;
    result.detectSource = source;
    result.isApproved = approved;
    result.attackTargetUrl = target;
    return result;
}

struct OutcomeCase
{
    const char* name;
    AnalysisResult result;
    FilterEvent expect;
    friend void PrintTo(const OutcomeCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }
};

class Outcomes : public LateDetectionHost, public ::testing::WithParamInterface<OutcomeCase>
{};

// One report for the outcome, and none more when the session ends.
TEST_P(Outcomes, AreReportedOnceByKind)
{
    auto dispatcher = Dispatcher(&m_events);

    dispatcher->PublishAnalysisResult(GetParam().result);
    dispatcher.Reset();

    EXPECT_THAT(m_events.Events(), ElementsAre(GetParam().expect));
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Outcomes,
    ::testing::Values(OutcomeCase{"Blocked", Result(1, DetectSource::Heuristic, 1, TargetUrl16),
                                  Event(FilterEventKind::ApprovedDetection, 0, DetectSource::Heuristic, TargetUrl16)},
                      OutcomeCase{"Refused", Result(1, DetectSource::Database, 0, TargetUrl16),
                                  Event(FilterEventKind::FinalVerdict, 1, DetectSource::Database, TargetUrl16)},
                      // A clean page names no attack target, whatever the result holds.
                      OutcomeCase{"Clean", Result(0, DetectSource::Cloud, 1, TargetUrl16),
                                  Event(FilterEventKind::FinalVerdict, 0, DetectSource::Cloud)}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

using FilterEventsDispatcher = LateDetectionHost;

TEST_F(FilterEventsDispatcher, ASessionThatEndsWithoutAReportWasClean)
{
    Dispatcher(&m_events).Reset();

    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::FinalVerdict, 0, DetectSource::None)));
}

TEST_F(FilterEventsDispatcher, EveryOutcomeIsReported)
{
    auto dispatcher = Dispatcher(&m_events);
    dispatcher->PublishAnalysisResult(Result(0, DetectSource::None, 1));
    dispatcher->PublishAnalysisResult(Result(1, DetectSource::Cloud, 0));
    dispatcher.Reset();

    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::FinalVerdict, 0, DetectSource::None),
                                               Event(FilterEventKind::FinalVerdict, 1, DetectSource::Cloud)));
}

// A detection that the response filter could not block names the result's source and target, and
// the session is then not reported clean when it ends; without a sink nothing is reported.
TEST_F(FilterEventsDispatcher, ADetectionTheFilterCouldNotBlockIsReportedAsNotBlocked)
{
    auto dispatcher = Dispatcher(&m_events);
    dispatcher->ReportNotBlocked(Result(1, DetectSource::Heuristic, 1, TargetUrl16));
    dispatcher.Reset();
    auto silent = Dispatcher(nullptr);
    silent->ReportNotBlocked(Result(1, DetectSource::Heuristic, 1, TargetUrl16));
    silent.Reset();

    EXPECT_THAT(m_events.Events(),
                ElementsAre(Event(FilterEventKind::NotBlockedDetection, 0, DetectSource::Heuristic, TargetUrl16)));
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

// The drovan message carries the URL and the process that the browser named; the sink hears of
// the session's own URL, as a cloud detection.
TEST_F(FilterEventsDispatcher, ALateDetectionThatStaysShownGoesToTheOlderFrameworkAndTheSink)
{
    auto dispatcher = Dispatcher(&m_events);

    EXPECT_EQ(dispatcher->OnNotBlockedDetect(u"http://phishing.example.com/other", 77), oxa::result::Ok);
    dispatcher.Reset();

    const auto sent = LateDetectionMessages();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].messageId, 0U);
    EXPECT_EQ(sent[0].typeId, ::drovan::cAPhishExLateDetection::TypeId);
    ASSERT_FALSE(sent[0].texts.empty());
    EXPECT_EQ(sent[0].texts.back(), u"http://phishing.example.com/other");
    std::vector<std::uint64_t> tail(AskActionWords.begin(), AskActionWords.end());
    tail.push_back(77);
    ASSERT_GE(sent[0].numbers.size(), tail.size());
    EXPECT_EQ(std::vector<std::uint64_t>(sent[0].numbers.end() - static_cast<std::ptrdiff_t>(tail.size()),
                                         sent[0].numbers.end()),
              tail);
    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::NotBlockedDetection, 0, DetectSource::Cloud)));
    EXPECT_THAT(Traces(oxa::trace_level::Info, "Send cAPhishExLateDetection"),
                ElementsAre("Send cAPhishExLateDetection result: 0"));
}

// A send that fails is only traced, its code as a signed number.
TEST_F(FilterEventsDispatcher, AFailedSendIsTracedAndTheSinkStillHears)
{
    m_drovan.SetSendResult(static_cast<::drovan::error_t>(0x800000C5U));
    const auto dispatcher = Dispatcher(&m_events);

    EXPECT_EQ(dispatcher->OnNotBlockedDetect(PageUrl16, BrowserPid), oxa::result::Ok);

    EXPECT_THAT(Traces(oxa::trace_level::Info, "Send cAPhishExLateDetection"),
                ElementsAre("Send cAPhishExLateDetection result: -2147483451"));
    EXPECT_THAT(m_events.Events(), ElementsAre(Event(FilterEventKind::NotBlockedDetection, 0, DetectSource::Cloud)));
}

// Without messaging the report ends before the sink; the session was still reported on.
TEST_F(FilterEventsDispatcher, WithoutMessagingTheLateDetectionFails)
{
    m_drovan.FailGetMessenger(HostFailure);
    auto dispatcher = Dispatcher(&m_events);

    EXPECT_EQ(dispatcher->OnNotBlockedDetect(PageUrl16, BrowserPid), HostFailure);
    dispatcher.Reset();

    EXPECT_THAT(m_events.Events(), IsEmpty());
}

TEST_F(FilterEventsDispatcher, WithoutASinkOnlyTheOlderFrameworkHears)
{
    auto dispatcher = Dispatcher(nullptr);
    dispatcher->PublishAnalysisResult(Result(1, DetectSource::Cloud, 1));
    EXPECT_EQ(dispatcher->OnNotBlockedDetect(PageUrl16, BrowserPid), oxa::result::Ok);
    dispatcher.Reset();
    Dispatcher(nullptr).Reset();

    EXPECT_EQ(LateDetectionMessages().size(), 1U);
    EXPECT_THAT(m_events.Events(), IsEmpty());
}

// A client whose unique process ID cannot be had fails the outcome's report to its caller; at the
// end of a session without a report the failure is traced.
TEST_F(FilterEventsDispatcher, AClientWithoutAUniqueIdCannotBeReported)
{
    NamelessProcess process;
    {
        const auto dispatcher = wz::anti_phishing::CreateFilterEventsDispatcher(
            &m_core.locator, PageUrl16, oxa::objptr_t<app_ctrl::IProcess>(&process), &m_events);
        EXPECT_THROW(dispatcher->PublishAnalysisResult(Result(1, DetectSource::Cloud, 1)),
                     oxa::CheckResultFailedException);
        EXPECT_EQ(dispatcher->OnNotBlockedDetect(PageUrl16, BrowserPid), HostFailure);
    }
    wz::anti_phishing::CreateFilterEventsDispatcher(&m_core.locator, PageUrl16,
                                                    oxa::objptr_t<app_ctrl::IProcess>(&process), &m_events)
        .Reset();

    EXPECT_THAT(m_events.Events(), IsEmpty());
    EXPECT_EQ(Traces(oxa::trace_level::Error, "CheckResultFailedException").size(), 2U);
    EXPECT_EQ(process.References(), 0);
}

TEST_F(FilterEventsDispatcher, AnswersTheNotBlockedInterfaceOnlyAndNeedsAProcess)
{
    const auto dispatcher = Dispatcher(&m_events);
    oxa::objptr_t<wz::http::IHttpNotBlockedDetect> queried;
    EXPECT_EQ(dispatcher->QueryInterface(wz::http::IHttpNotBlockedDetect::Iid, queried.ReceiveObject()),
              oxa::result::Ok);
    EXPECT_EQ(queried.Get(), dispatcher.Get());
    oxa::objptr_t<wz::http::IHttpMissedDetect> other;
    EXPECT_EQ(dispatcher->QueryInterface(wz::http::IHttpMissedDetect::Iid, other.ReceiveObject()),
              oxa::result::NoInterface);

    EXPECT_THROW(wz::anti_phishing::CreateFilterEventsDispatcher(&m_core.locator, PageUrl16, {}, &m_events),
                 oxa::CheckFailedException);
}

} // namespace
