// A late cloud answer on the cloud's thread while the response filter is fed on the pipeline's:
// both report to the host's sink through the session's objects at once.
#include "../filters_test_host.h"
#include "facade_desktop/anti_phishing/http/approval/verdict_approver_facade_adapter.h"
#include "facade_desktop/anti_phishing/http/response_filter/response_filter_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace wz::tests::anti_phishing_filters {
namespace {

// Two threads feed one phishing exchange: the test's own sends the body in chunks while a second
// delivers late cloud answers, and both lead to reports in one sink. Only a response filter
// factory is registered, so no request side can settle the URL first. The script, the failing host
// call and the registration are in place before the second thread starts. The totals are read only
// after that thread is joined and the body has ended.
constexpr int Chunks = 50;
constexpr int LateAnswers = 50;

// Every block the filter tries is refused, so that each chunk reports a detection not blocked.
class ResponseFilterThreads : public FiltersHost
{
protected:
    void RegisterForMonitor()
    {
        const auto factory = wz::anti_phishing::http::CreateResponseFilterFactory(
            &core.locator, {oxa::objptr_t<wz::anti_phishing::IResponseProvider>(&blockPages),
                            oxa::objptr_t<wz::anti_phishing::IHttpFilterEventsSink>(&sink),
                            wz::anti_phishing::CreateVerdictApproverFacadeAdapter(&core.locator, &hostApprover,
                                                                                  processMonitor.Get())});
        const HttpFilterSettings settings{1, 1, 3, 1, 1, 1};
        ASSERT_EQ(oxa::query_interface_cast<wz::anti_phishing::http::ISettings>(factory.Get())->SetSettings(&settings),
                  oxa::result::Ok);
        // The empty first pointer leaves the request side without a filter; the response side
        // alone must meet the phishing verdict.
        Register(oxa::objptr_t<pipeline::IRequestFilterFactory>(), factory);
    }
};

TEST_F(ResponseFilterThreads, LateAnswersRaceTheBodysReports)
{
    verdicts.Set(PhishingUrl, {1, DetectSource::Cloud});
    SessionScript script;
    script.cloudAnswerAtChunk = 1;
    sessions.Script(script);
    dispatchers.BrowserBlocks(false);
    pipeline.Fail(host::HostCall::Replace, HostFailure);
    RegisterForMonitor();
    Exchange phishing;
    phishing.url = PhishingUrl;
    const auto exchange = pipeline.Begin(RequestOf(phishing));
    exchange->ClientEnds();
    exchange->ServerResponds(ResponseOf(phishing));

    std::thread cloud([this] {
        for (int answer = 0; answer < LateAnswers; ++answer) {
            EXPECT_EQ(sessions.AnswerLate(), oxa::result::Ok);
        }
    });
    for (int chunk = 0; chunk < Chunks; ++chunk) {
        exchange->ServerSends("chunk");
    }
    // Joined before the end of the body, so that no answer comes after it and the totals below are
    // final.
    cloud.join();
    exchange->ServerEnds();

    const auto events = sink.Events();
    const auto notBlocked = std::count_if(events.begin(), events.end(),
                                          [](const std::string& event) { return event.starts_with("not blocked "); });
    // 50 chunks, 1 end and 50 late answers make 101 events; a report lost between the threads
    // would lower the count.
    EXPECT_EQ(notBlocked, Chunks + 1 + LateAnswers) << "each chunk, the end and each late answer";
    EXPECT_EQ(drovan.Sent().size(), static_cast<std::size_t>(LateAnswers));
}

} // namespace
} // namespace wz::tests::anti_phishing_filters
