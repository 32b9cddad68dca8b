// The manual-reset event: unusable until made, not set when made, set by Set until Reset, and a Set
// releases every thread that is blocked on it. Run under ThreadSanitizer, the release shows that
// waiting and setting on different threads do not race.
#include "internal/platform/event.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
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
    EXPECT_EQ(event.Waiters(), 0U);
}

TEST(ManualResetEvent, StaysSetOnceSet)
{
    ManualResetEvent event;
    ASSERT_EQ(event.Create(), oxa::result::Ok);
    EXPECT_EQ(event.Wait(NoTime).result, WaitResult::TimedOut);

    EXPECT_EQ(event.Set(), oxa::result::Ok);

    for (const auto timeout : {NoTime, ManualResetEvent::Infinite, NoTime}) {
        const auto outcome = event.Wait(timeout);
        EXPECT_EQ(outcome.result, WaitResult::Signalled);
        EXPECT_EQ(outcome.error, oxa::result::Ok);
    }
    EXPECT_EQ(event.Set(), oxa::result::Ok) << "setting it again is no failure";
    EXPECT_EQ(event.Waiters(), 0U) << "a wait that returned counts no longer";
}

TEST(ManualResetEvent, ResetMakesLaterWaitsWaitAgain)
{
    ManualResetEvent event;
    EXPECT_EQ(event.Reset(), oxa::result::InvalidHandle);
    ASSERT_EQ(event.Create(), oxa::result::Ok);
    ASSERT_EQ(event.Set(), oxa::result::Ok);

    EXPECT_EQ(event.Reset(), oxa::result::Ok);
    EXPECT_EQ(event.Wait(NoTime).result, WaitResult::TimedOut);
    EXPECT_EQ(event.Reset(), oxa::result::Ok) << "resetting it again is no failure";

    ASSERT_EQ(event.Set(), oxa::result::Ok);
    EXPECT_EQ(event.Wait(NoTime).result, WaitResult::Signalled);
}

TEST(ManualResetEvent, ReleasesEveryBlockedWaiter)
{
    constexpr std::size_t Waiters = 4;
    ManualResetEvent event;
    ASSERT_EQ(event.Create(), oxa::result::Ok);
    std::array<std::future<WaitResult>, Waiters> waiters;
    for (auto& waiter : waiters) {
        waiter = std::async(std::launch::async, [&] { return event.Wait(ManualResetEvent::Infinite).result; });
    }
    // Counted waiters are blocked, so Set has to wake each of them.
    while (event.Waiters() < Waiters) {
        std::this_thread::yield();
    }

    EXPECT_EQ(event.Set(), oxa::result::Ok);

    for (auto& waiter : waiters) {
        if (waiter.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            ADD_FAILURE() << "a blocked waiter is still waiting a minute after Set";
            // Nothing can stop its thread: end here rather than hang.
            std::abort();
        }
        EXPECT_EQ(waiter.get(), WaitResult::Signalled);
    }
    EXPECT_EQ(event.Waiters(), 0U);
}

} // namespace
