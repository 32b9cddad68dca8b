// Cloud answers race with Cancel and with the release of the analyzer, on other threads. Run under
// ThreadSanitizer, this shows that each notifier hears exactly one end, whichever comes first, and
// that nothing of the module is left afterwards.
#include "internal/oxa/module_lock.h"
#include "tests/support/latch.h"
#include "url_reputation_test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;
using wz::url_reputation::AnalyzerMode;
using wz::url_reputation::IAsyncRequest;
using Notifier = RecordingNotifier<ReputationService>;
using AsyncAnalyzerPointer = oxa::objptr_t<wz::url_reputation::reputation::ICloudAnalyzerAsync>;

// Two races of 20 rounds with 64 requests each give 2560 requests, because one round shows only a
// few of the possible interleavings.
constexpr int Requests = 64;
constexpr int Rounds = 20;

struct Race
{
    const char* name;
    // What races with the answers.
    std::function<void(std::vector<oxa::objptr_t<IAsyncRequest>>&, AsyncAnalyzerPointer&)> against;
};

TEST(AsyncAnalyzerThreads, EachRequestHearsOneEnd)
{
    const std::vector<Race> races{
        {"Cancel",
         [](std::vector<oxa::objptr_t<IAsyncRequest>>& requests, AsyncAnalyzerPointer& /*analyzer*/) {
             for (const auto& request : requests) {
                 EXPECT_EQ(request->Cancel(), oxa::result::Ok);
             }
         }},
        {"AnalyzerRelease", [](std::vector<oxa::objptr_t<IAsyncRequest>>& /*requests*/,
                               AsyncAnalyzerPointer& analyzer) { analyzer.Reset(); }},
    };
    // Taken before any host exists and compared after each round, so a leak is reported in the
    // round that caused it.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        for (int round = 0; round < Rounds; ++round) {
            // Declared before the host, so the notifiers outlive it. Each is allocated separately
            // because the analyzer gets its plain address, which must not move when the vector
            // grows.
            std::vector<std::unique_ptr<Notifier>> notifiers;
            UrlReputationHost host;
            host.cloud.Add("http://malware.example.com/", UrlEntry{webnetstat::rating_color::Bad, true, false});
            host.cloud.Hold(true);
            auto analyzer = host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CloudOnly);
            std::vector<oxa::objptr_t<IAsyncRequest>> requests(Requests);
            for (auto& request : requests) {
                notifiers.push_back(std::make_unique<Notifier>());
                ASSERT_EQ(
                    analyzer->AnalyzeAsync(u"http://malware.example.com/", notifiers.back().get(), request.Receive()),
                    oxa::result::Ok);
            }
            // All 64 lookups must be waiting before the race starts, or the answering loop could
            // find nothing pending and stop early.
            host.cloud.WaitForPending(Requests);

            // Lets both threads go at the same moment, so neither finishes before the other has
            // started.
            wz::test::Latch start(2);
            {
                // Both threads are joined at the end of this block, so the code after it uses the
                // requests and the analyzer alone.
                std::jthread answerer([&] {
                    start.arrive_and_wait();
                    while (host.cloud.AnswerOldest()) {
                    }
                });
                std::jthread other([&] {
                    start.arrive_and_wait();
                    race.against(requests, analyzer);
                });
            }
            // Whichever race ran, the remaining pointers are dropped here, since a held request or
            // analyzer would still count as a module object below.
            requests.clear();
            analyzer.Reset();

            for (const auto& notifier : notifiers) {
                const auto ends = notifier->Ends();
                ASSERT_EQ(ends.size(), 1U);
                // Losing the race may not surface as Failed: an end is either the answer or the
                // cancellation.
                EXPECT_TRUE(ends[0].end == End::Response || ends[0].end == End::Cancelled);
                EXPECT_EQ(notifier->References(), 0);
            }
            EXPECT_EQ(host.cloud.Pending(), 0U);
            EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
        }
    }
}

} // namespace
