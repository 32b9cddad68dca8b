#include "internal/helpers/locked_object/locked_object.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using wz::helpers::LockedObject;

TEST(LockedObject, HandsOutTheValueItWasBuiltWith)
{
    LockedObject<std::pair<std::string, int>> object("settings", 3);
    auto access = object.Lock();
    EXPECT_EQ(access->first, "settings");
    (*access).second = 4;
    access.Unlock();
    EXPECT_EQ(object.Lock()->second, 4);
}

TEST(LockedObject, AnUnlockedAccessorReachesNothingAndLeavesTheLockOnce)
{
    // Enough turns for a thread that could get in to do so; a sound lock keeps it out throughout.
    constexpr int Turns = 10'000;
    LockedObject<int> object(7);
    auto outer = object.Lock();
    {
        // The lock is recursive; this accessor's further unlocks, by hand and by its destructor,
        // must not release the outer one's hold.
        auto inner = object.Lock();
        inner.Unlock();
        EXPECT_EQ(inner.Get(), nullptr);
        inner.Unlock();
    }

    wz::test::Latch started(1);
    std::atomic<bool> released{false};
    std::atomic<bool> entered{false};
    bool enteredWhileHeld = false;
    std::thread other([&] {
        started.count_down();
        auto access = object.Lock();
        enteredWhileHeld = !released.load();
        entered.store(true);
        ++*access;
    });
    started.wait();
    for (int turn = 0; turn < Turns && !entered.load(); ++turn) {
        std::this_thread::yield();
    }
    ASSERT_NE(outer.Get(), nullptr);
    *outer = 8;
    released.store(true);
    outer.Unlock();
    other.join();

    EXPECT_FALSE(enteredWhileHeld);
    EXPECT_EQ(*object.Lock(), 9);
}

TEST(LockedObject, OneAccessorAtATimeAcrossThreads)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 1000;
    // A value that an unguarded overlap would tear, and that ThreadSanitizer watches.
    LockedObject<std::vector<int>> object;
    wz::test::Latch start(Threads);
    {
        std::vector<std::jthread> threads;
        threads.reserve(Threads);
        for (int index = 0; index < Threads; ++index) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round) {
                    auto access = object.Lock();
                    access->push_back(static_cast<int>(access->size()));
                }
            });
        }
    }
    const auto access = object.Lock();
    ASSERT_EQ(access->size(), std::size_t{Threads} * Rounds);
    for (std::size_t index = 0; index < access->size(); ++index) {
        ASSERT_EQ((*access)[index], static_cast<int>(index));
    }
}

} // namespace
