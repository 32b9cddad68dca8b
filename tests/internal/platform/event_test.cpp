#include "internal/platform/event.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

namespace {

using oxa::platform::ManualResetEvent;
using oxa::platform::WaitResult;

constexpr std::uint32_t NoTime = 0;

TEST(ManualResetEvent, IsUnusableUntilCreated)
{
    ManualResetEvent event;

    EXPECT_EQ(event.Set(), oxa::result::InvalidHandle);
    const auto outcome = event.Wait(ManualResetEvent::Infinite);
    EXPECT_EQ(outcome.result, WaitResult::Failed);
    EXPECT_EQ(outcome.error, oxa::result::InvalidHandle);
}

TEST(ManualResetEvent, StaysSetOnceSet)
{
    ManualResetEvent event;
    ASSERT_EQ(event.Create(), oxa::result::Ok);
    EXPECT_EQ(event.Wait(NoTime).result, WaitResult::TimedOut);
    EXPECT_EQ(event.Wait(1).result, WaitResult::TimedOut);

    EXPECT_EQ(event.Set(), oxa::result::Ok);

    for (const auto timeout : {NoTime, ManualResetEvent::Infinite, NoTime}) {
        const auto outcome = event.Wait(timeout);
        EXPECT_EQ(outcome.result, WaitResult::Signalled);
        EXPECT_EQ(outcome.error, oxa::result::Ok);
    }
    EXPECT_EQ(event.Set(), oxa::result::Ok) << "setting it again is no failure";
}

TEST(ManualResetEvent, ReleasesEveryWaiterOnOtherThreads)
{
    constexpr std::size_t Waiters = 4;
    ManualResetEvent event;
    ASSERT_EQ(event.Create(), oxa::result::Ok);
    std::array<WaitResult, Waiters> results{};
    std::latch started(Waiters + 1);
    {
        std::array<std::jthread, Waiters> waiters;
        for (std::size_t index = 0; index < Waiters; ++index) {
            waiters[index] = std::jthread([&, index] {
                started.arrive_and_wait();
                results[index] = event.Wait(ManualResetEvent::Infinite).result;
            });
        }
        started.arrive_and_wait();
        EXPECT_EQ(event.Set(), oxa::result::Ok);
    }
    for (const auto result : results) {
        EXPECT_EQ(result, WaitResult::Signalled);
    }
}

} // namespace
