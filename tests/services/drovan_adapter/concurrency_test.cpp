// Adapters are made while others send: making one sets the global root, and a first send
// resolves the host's routines. Run under ThreadSanitizer, this shows that neither races.
#include "adapter_test_host.h"
#include "tests/support/latch.h"
#include "wz/anti_malware/http_not_blocked_detect.h"
#include "wz/internet_usage_control/events_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;

constexpr int Senders = 4;
constexpr int Creators = 4;
constexpr int Rounds = 20;

TEST(DrovanAdapterThreads, SendWhileOthersCreateAdapters)
{
    AdapterHost host;
    const auto adapter = host.Adapter();
    ASSERT_TRUE(adapter);
    const auto detects = As<wz::anti_malware::IAntiMalwareHttpNotBlockedDetect>(*adapter);
    const auto sessions = As<wz::internet_usage_control::IInternetUsageControlEventsSink>(*adapter);

    wz::test::Latch start(Senders + Creators);
    std::atomic<int> failures{0};
    std::vector<std::jthread> threads;
    threads.reserve(Senders + Creators);
    for (int sender = 0; sender < Senders; ++sender) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                // Texts need the text routine, session times the date-time routine.
                if (oxa::Failed(detects->OnNotBlockedDetect(u"http://late.example.com/")) ||
                    oxa::Failed(sessions->InternetSessionStarted(u"session", CountingId,
                                                                 oxa::FileTime::FromTicks(NewYear2020Ticks)))) {
                    ++failures;
                }
            }
        });
    }
    for (int creator = 0; creator < Creators; ++creator) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                oxa::objptr_t<oxa::IObject> created;
                if (oxa::Failed(host.Create(0, created))) {
                    ++failures;
                }
            }
        });
    }
    threads.clear();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(host.drovan->Sent().size(), static_cast<std::size_t>(Senders * Rounds * 2));
    EXPECT_EQ(host.drovan->LiveBlocks(), 0U);
}

} // namespace
