#include "internal/helpers/locked_object/locked_object.h"

#include <gtest/gtest.h>

#include <latch>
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
    LockedObject<int> object(7);
    auto outer = object.Lock();
    {
        // The lock is recursive; this accessor's second unlock, by its destructor, must not
        // release the outer one's hold.
        auto inner = object.Lock();
        inner.Unlock();
        EXPECT_EQ(inner.Get(), nullptr);
        inner.Unlock();
    }
    ASSERT_NE(outer.Get(), nullptr);
    *outer = 8;
    outer.Unlock();

    // Another thread gets in only when every hold is gone.
    int seen = 0;
    std::thread([&] { seen = *object.Lock(); }).join();
    EXPECT_EQ(seen, 8);
}

TEST(LockedObject, OneAccessorAtATimeAcrossThreads)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 1000;
    // A value that an unguarded overlap would tear, and that ThreadSanitizer watches.
    LockedObject<std::vector<int>> object;
    std::latch start(Threads);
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
