// The cloud request whose owner waits or polls: what the owner gets within its wait, and when a
// phishing answer that came too late for the owner reaches the missed-detection sink.
#include "cloud_test_host.h"
#include "facade_desktop/anti_phishing_facade/cloud/auto_cloud_url_analyzer.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wz::test;
using ::testing::Contains;
using wz::anti_phishing_facade::PnxUrlAnalyzerProvider;
using wz::anti_phishing_facade::internal::AutoCloudUrlAnalyzer;

// Returned by StartAnalysis itself, so it reaches the owner as an exception; RequestFailure
// instead arrives through the listener after a start that worked, and ends up only in the trace.
constexpr auto StartFailure = static_cast<oxa::result_t>(0x80000045U);
constexpr auto RequestFailure = static_cast<oxa::result_t>(0x80010102U);

// The members declared here are destroyed before the base fixture counts objects and blocks, so
// whatever the provider holds has to be released by then.
class AutoCloudTest : public CloudTest
{
protected:
    // The constructor starts the request, so a failed start throws from here. The braced return
    // builds the analyzer directly in the caller's variable, with no copy or move. The timeout is
    // fixed now and Wait takes none.
    AutoCloudUrlAnalyzer Start(const oxa::objptr_t<IPnxUrlAnalyzer>& analyzer, const std::string& url,
                               std::uint32_t timeoutMs)
    {
        return {Locator(), oxa::string8_t(url), analyzer, timeoutMs,
                oxa::objptr_t<wz::http::IHttpMissedDetect>(&m_sink)};
    }

    // Lives on the fixture while requests and their listeners refer to it by pointer, so it has to
    // outlast them.
    MissedDetectProbe m_sink;
    PnxUrlAnalyzerProvider m_provider{Locator()};
};

// Malware is Bad in the cloud, but without a phishing threat the owner gets Unknown, and only the
// trace shows the difference. The request goes out of scope before the traces are read.
TEST_F(AutoCloudTest, AnAnswerWithinTheWaitIsTheOwnersAndIsNeverReported)
{
    const struct
    {
        const char* url;
        CloudVerdict verdict;
        const char* traced;
    } urls[] = {
        {PhishingUrl, CloudVerdict::Phishing, "Bad (phishing)"},
        {MalwareUrl, CloudVerdict::Unknown, "Bad (not phishing)"},
        {GoodUrl, CloudVerdict::Clean, "Good"},
        {UnknownUrl, CloudVerdict::Unknown, "Unknown"},
    };
    for (const auto& [url, expected, traced] : urls) {
        {
            auto request = Start(m_provider.Full(), url, WaitForever);
            auto verdict = UntouchedVerdict;
            EXPECT_EQ(request.Wait(verdict), oxa::result::Ok) << url;
            EXPECT_EQ(verdict, expected) << url;
        }
        // The cloud works on its own thread, so the traces and the sink are final only after this.
        m_road.Settle();
        EXPECT_THAT(m_road.Traces(oxa::trace_level::Warning),
                    Contains(std::string("Request for URL ") + url + " has been processed, response - " + traced));
    }
    // Covers the phishing round too: the owner received that answer from Wait, so nothing is left
    // to report.
    EXPECT_EQ(m_sink.Sent(), 0U);
}

TEST_F(AutoCloudTest, APhishingAnswerAfterTheWaitIsReportedOnceWhenTheRequestLetsGo)
{
    // Must come before the start; otherwise the answer could arrive before the wait of zero and
    // the test would depend on timing.
    m_road.cloud.Hold(true);
    {
        auto request = Start(m_provider.Full(), PhishingUrl, NoWait);
        auto verdict = UntouchedVerdict;
        EXPECT_EQ(request.Wait(verdict), wz::url_reputation::TimedOut);
        EXPECT_EQ(verdict, UntouchedVerdict) << "a wait that ran out writes nothing";
    }
    EXPECT_EQ(m_sink.Sent(), 0U) << "the cloud still holds the listener";

    // Lets the held answer through and the listener go. The report is made at that point and not
    // when the request was destroyed.
    m_road.Settle();
    EXPECT_EQ(m_sink.Sent(), 1U);
}

// The three requests are all gone before their answers come, and the sink is checked once for them
// together. Malware matters most here, since it is Bad and still not a detection to report.
TEST_F(AutoCloudTest, AnOtherAnswerAfterTheWaitIsNeverReported)
{
    m_road.cloud.Hold(true);
    for (const auto* url : {GoodUrl, MalwareUrl, UnknownUrl}) {
        auto request = Start(m_provider.Full(), url, NoWait);
        CloudVerdict verdict{};
        EXPECT_EQ(request.Wait(verdict), wz::url_reputation::TimedOut);
    }
    m_road.Settle();
    EXPECT_EQ(m_sink.Sent(), 0U);
}

TEST_F(AutoCloudTest, AnOwnerThatPollsTakesThePhishingAnswerOver)
{
    m_road.cloud.Hold(true);
    {
        auto request = Start(m_provider.Full(), PhishingUrl, NoWait);
        EXPECT_EQ(request.TakeVerdict(), CloudVerdict::Undefined) << "no answer yet";
        m_road.Settle();
        // TakeVerdict does not block, and taking the answer makes it the owner's, so the end of
        // the request reports nothing.
        EXPECT_EQ(request.TakeVerdict(), CloudVerdict::Phishing);
    }
    EXPECT_EQ(m_sink.Sent(), 0U);
}

TEST_F(AutoCloudTest, AnOwnerThatDecidedOtherwiseDropsTheLateDetection)
{
    m_road.cloud.Hold(true);
    {
        auto request = Start(m_provider.Full(), PhishingUrl, NoWait);
        // The steps are otherwise those of the test that expects one report, so this call alone
        // accounts for the 0 below.
        request.DropLateDetection();
    }
    m_road.Settle();
    EXPECT_EQ(m_sink.Sent(), 0U);
}

TEST_F(AutoCloudTest, WithoutACloudTheRequestEndsAtOnceWithNoVerdict)
{
    for (const auto& analyzer : {m_provider.CacheOnly(), m_provider.None()}) {
        auto request = Start(analyzer, PhishingUrl, NoWait);
        auto verdict = UntouchedVerdict;
        // Ok and not TimedOut, although the wait is zero: the request had already ended when Start
        // returned. Wait also replaces the untouched value with Undefined.
        EXPECT_EQ(request.Wait(verdict), oxa::result::Ok);
        EXPECT_EQ(verdict, CloudVerdict::Undefined);
    }
    EXPECT_EQ(m_road.cloud.Lookups(), 0U);
}

TEST_F(AutoCloudTest, ACancelledOrFailedRequestWakesTheOwnerWithNoVerdict)
{
    // ScriptedCloudAnalyzer runs these inside StartAnalysis, so the listener hears the end before
    // Start returns. The waits below have no limit, and an end that failed to wake the owner would
    // hang the test.
    ScriptedCloudAnalyzer cancelling([](reputation::IResponseNotifier& listener) { listener.OnRequestCancelled(); });
    ScriptedCloudAnalyzer failing(
        [](reputation::IResponseNotifier& listener) { listener.OnRequestFailed(RequestFailure); });
    // Goes through pointers so that the analyzers themselves are used and not copied. Each request
    // ends with its round, before the analyzers are destroyed, because their destructors wait
    // until nobody refers to them.
    for (auto* analyzer : {&cancelling, &failing}) {
        auto request = Start(oxa::objptr_t<IPnxUrlAnalyzer>(analyzer), PhishingUrl, WaitForever);
        auto verdict = UntouchedVerdict;
        EXPECT_EQ(request.Wait(verdict), oxa::result::Ok);
        EXPECT_EQ(verdict, CloudVerdict::Undefined);
    }
    EXPECT_THAT(m_road.Traces(oxa::trace_level::Warning),
                Contains(std::string("Request processing for URL ") + PhishingUrl + " has been cancelled"));
    EXPECT_THAT(m_road.Traces(oxa::trace_level::Error),
                Contains(std::string("Request processing for URL ") + PhishingUrl + " has failed, error code - " +
                         std::to_string(RequestFailure)));
}

// Answers come one by one: a batch is refused, and the request still waits for its own answer.
TEST_F(AutoCloudTest, ABatchOfAnswersIsRefused)
{
    // The batch says phishing and the single answer says good, so the Clean verdict at the end
    // proves that nothing was taken from the batch.
    ScriptedCloudAnalyzer batching([](reputation::IResponseNotifier& listener) {
        oxa::types::vector_t<reputation::Response> batch;
        batch.push_back(Answer(reputation::Verdict::Bad, {reputation::ThreatType::Phishing}));
        EXPECT_EQ(listener.OnBatchResponseReceived(batch), oxa::result::NotImplemented);
        EXPECT_EQ(listener.OnResponseReceived(Answer(reputation::Verdict::Good)), oxa::result::Ok);
    });
    auto request = Start(oxa::objptr_t<IPnxUrlAnalyzer>(&batching), PhishingUrl, WaitForever);
    auto verdict = UntouchedVerdict;
    EXPECT_EQ(request.Wait(verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, CloudVerdict::Clean);
}

TEST_F(AutoCloudTest, AnAnswerThatCannotBeReadEndsTheWaitWithNoVerdict)
{
    ScriptedCloudAnalyzer unreadable([](reputation::IResponseNotifier& listener) {
        // The verdict value is not one the analyzer can translate, while the threat is phishing,
        // so a listener that looked only at the threats would give the wrong result. The listener
        // call returns a code, as it is noexcept and cannot throw.
        reputation::Response answer = Answer(UnexpectedReputation, {reputation::ThreatType::Phishing});
        EXPECT_EQ(listener.OnResponseReceived(answer), oxa::result::UnknownException);
    });
    auto request = Start(oxa::objptr_t<IPnxUrlAnalyzer>(&unreadable), PhishingUrl, WaitForever);
    // Starts as Phishing, so Undefined can only have been written by Wait.
    CloudVerdict verdict = CloudVerdict::Phishing;
    EXPECT_EQ(request.Wait(verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, CloudVerdict::Undefined);
}

TEST_F(AutoCloudTest, AStartThatFailsThrowsItsCode)
{
    // The callback stays empty because a failing start returns its code before the callback would
    // run.
    ScriptedCloudAnalyzer refusing([](reputation::IResponseNotifier&) {});
    refusing.FailStarts(StartFailure);
    try {
        Start(oxa::objptr_t<IPnxUrlAnalyzer>(&refusing), PhishingUrl, NoWait);
        ADD_FAILURE() << "the start failed";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), StartFailure);
    }
    EXPECT_EQ(m_sink.Sent(), 0U);
}

TEST_F(AutoCloudTest, AFailingAllocatorFailsTheStart)
{
    m_road.core.allocator.FailRequest(1);
    // An allocation failure reaches the owner as the same exception type as a refused start, and
    // before any lookup goes to the cloud. The fixture then checks that no block was leaked.
    EXPECT_THROW(Start(m_provider.Full(), PhishingUrl, NoWait), oxa::CheckResultFailedException);
    EXPECT_EQ(m_road.cloud.Lookups(), 0U);
}

// The cloud answers on its own thread while the owners wait no time, poll or let go at once:
// each phishing answer is either the owner's or reported once when the listener goes, never both
// and never neither.
TEST_F(AutoCloudTest, EachPhishingAnswerIsTheOwnersOrReportedOnce)
{
    // Four owners with 40 requests each make 160 races against the answering thread.
    constexpr std::size_t Threads = 4;
    constexpr std::size_t RequestsPerThread = 40;
    struct Outcome
    {
        // Kept behind a pointer, so that its address stays the same for the listeners however the
        // vector stores its elements.
        std::unique_ptr<MissedDetectProbe> sink = std::make_unique<MissedDetectProbe>();
        bool taken = false;
    };
    // Sized before the threads start. Each thread then touches only its own inner vector, so no
    // lock is needed, and the main thread reads them after the joins.
    std::vector<std::vector<Outcome>> outcomes(Threads);
    std::vector<std::thread> owners;
    owners.reserve(Threads);
    const auto analyzer = m_provider.Full();
    for (std::size_t thread = 0; thread < Threads; ++thread) {
        owners.emplace_back([&, thread] {
            auto& mine = outcomes[thread];
            mine.resize(RequestsPerThread);
            for (std::size_t index = 0; index < RequestsPerThread; ++index) {
                // A new path each time, so that the cache never has the answer before the start.
                const std::string url = std::string(PhishingUrl) + std::to_string(thread) + "/" + std::to_string(index);
                AutoCloudUrlAnalyzer request(Locator(), oxa::string8_t(url), analyzer, NoWait,
                                             oxa::objptr_t<wz::http::IHttpMissedDetect>(mine[index].sink.get()));
                // Of 40 requests, 14 wait, 13 poll and 13 let go at once. The request is destroyed
                // at the end of each round, whichever way it went.
                switch (index % 3) {
                case 0: {
                    CloudVerdict verdict{};
                    // A wait that timed out counts as not taken, and then the sink has to get the
                    // answer.
                    mine[index].taken = request.Wait(verdict) == oxa::result::Ok && verdict == CloudVerdict::Phishing;
                    break;
                }
                case 1:
                    mine[index].taken = request.TakeVerdict() == CloudVerdict::Phishing;
                    break;
                default:
                    // The owner lets go at once, racing the answer.
                    break;
                }
            }
        });
    }
    for (auto& owner : owners) {
        owner.join();
    }
    // Comes after the joins, when no new request can start, so the counts in the sinks no longer
    // change.
    m_road.Settle();

    for (std::size_t thread = 0; thread < Threads; ++thread) {
        for (std::size_t index = 0; index < RequestsPerThread; ++index) {
            const auto& outcome = outcomes[thread][index];
            // A sum of 2 would mean that the answer was both taken and reported, and 0 that it was
            // lost.
            EXPECT_EQ((outcome.taken ? 1U : 0U) + outcome.sink->Sent(), 1U) << "thread " << thread << ", " << index;
        }
    }
}

} // namespace
