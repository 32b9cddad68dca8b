#include "app_core/timer_service.h"
#include "host/host_object.h"
#include "host/timer_service.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Logs "name@time" by the manual clock it is given, then does what the test asks of it.
class Runnable final : public wz::host::HostObject<oxa::IRunnable>
{
public:
    Runnable(std::string name, std::vector<std::string>& log, const wz::host::ManualTimerService* clock = nullptr)
        : m_name(std::move(name)), m_log(&log), m_clock(clock)
    {}

    oxa::result_t Run() noexcept override
    {
        m_log->push_back(m_name + "@" + (m_clock == nullptr ? std::string("?") : std::to_string(m_clock->Now())));
        if (onRun) {
            onRun();
        }
        return oxa::result::Ok;
    }

    std::function<void()> onRun;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    const wz::host::ManualTimerService* m_clock;
};

class ManualTimer : public ::testing::Test
{
protected:
    // What is still scheduled goes before the runnables.
    void TearDown() override
    {
        m_timer->Cancel(&m_first);
        m_timer->Cancel(&m_second);
    }

    std::vector<std::string> m_log;
    const oxa::objptr_t<wz::host::ManualTimerService> m_timer = wz::host::CreateManualTimerService();
    Runnable m_first{"first", m_log, m_timer.Get()};
    Runnable m_second{"second", m_log, m_timer.Get()};
};

TEST_F(ManualTimer, RunsNothingUntilTheClockReachesTheTime)
{
    ASSERT_EQ(m_timer->RunOnce(&m_first, 100), oxa::result::Ok);
    EXPECT_THAT(m_log, IsEmpty());
    EXPECT_EQ(m_first.References(), 1);

    m_timer->Advance(99);
    EXPECT_THAT(m_log, IsEmpty());
    m_timer->Advance(1);
    m_timer->Advance(1000);

    EXPECT_THAT(m_log, ElementsAre("first@100"));
    EXPECT_EQ(m_timer->Pending(), 0U);
    EXPECT_EQ(m_first.References(), 0);
}

TEST_F(ManualTimer, RunsSchedulesInTheOrderOfTheirTimesAndPeriodicOnesAsOftenAsTheyFit)
{
    ASSERT_EQ(m_timer->RunPeriodically(&m_first, 300), oxa::result::Ok);
    ASSERT_EQ(m_timer->RunOnce(&m_second, 600), oxa::result::Ok);
    ASSERT_EQ(m_timer->RunOnce(&m_second, 50), oxa::result::Ok);

    m_timer->Advance(1000);

    EXPECT_THAT(m_log, ElementsAre("second@50", "first@300", "first@600", "second@600", "first@900"));
    EXPECT_EQ(m_timer->Now(), 1000U);
    EXPECT_EQ(m_timer->Pending(), 1U);
}

TEST_F(ManualTimer, WhatARunnableSchedulesRunsByTheClockOfItsRun)
{
    m_first.onRun = [&] { EXPECT_EQ(m_timer->RunOnce(&m_second, 50), oxa::result::Ok); };
    ASSERT_EQ(m_timer->RunOnce(&m_first, 100), oxa::result::Ok);

    m_timer->Advance(200);

    EXPECT_THAT(m_log, ElementsAre("first@100", "second@150"));
}

TEST_F(ManualTimer, CancelRemovesEveryScheduleOfTheRunnable)
{
    ASSERT_EQ(m_timer->RunOnce(&m_first, 10), oxa::result::Ok);
    ASSERT_EQ(m_timer->RunOnce(&m_first, 20), oxa::result::Ok);
    ASSERT_EQ(m_timer->RunPeriodically(&m_first, 5), oxa::result::Ok);
    ASSERT_EQ(m_timer->RunOnce(&m_second, 20), oxa::result::Ok);
    EXPECT_EQ(m_first.References(), 3);

    EXPECT_EQ(m_timer->Cancel(&m_first), oxa::result::Ok);
    m_timer->Advance(100);

    EXPECT_THAT(m_log, ElementsAre("second@20"));
    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_timer->Cancel(&m_first), oxa::result::Ok);
}

TEST_F(ManualTimer, ARunnableMayCancelItselfFromInsideItsRun)
{
    m_first.onRun = [&] { EXPECT_EQ(m_timer->Cancel(&m_first), oxa::result::Ok); };
    ASSERT_EQ(m_timer->RunPeriodically(&m_first, 10), oxa::result::Ok);
    ASSERT_EQ(m_timer->RunOnce(&m_first, 15), oxa::result::Ok);

    m_timer->Advance(100);

    EXPECT_THAT(m_log, ElementsAre("first@10"));
    EXPECT_EQ(m_first.References(), 0);
}

TEST_F(ManualTimer, RefusesANullRunnableAndAPeriodOfZero)
{
    EXPECT_EQ(m_timer->RunOnce(nullptr, 10), oxa::result::InvalidArgument);
    EXPECT_EQ(m_timer->RunPeriodically(nullptr, 10), oxa::result::InvalidArgument);
    EXPECT_EQ(m_timer->RunPeriodically(&m_first, 0), oxa::result::InvalidArgument);
    EXPECT_EQ(m_timer->Pending(), 0U);
    EXPECT_EQ(m_first.References(), 0);
}

TEST(ThreadedTimer, RunsOnItsOwnThreadAndNeverInsideTheSchedulingCall)
{
    std::vector<std::string> log;
    Runnable runnable("runnable", log);
    std::promise<std::thread::id> ran;
    runnable.onRun = [&] { ran.set_value(std::this_thread::get_id()); };
    {
        const auto timer = wz::host::CreateTimerService();
        ASSERT_EQ(timer->RunOnce(&runnable, 0), oxa::result::Ok);
        EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
    }
    EXPECT_THAT(log, ElementsAre("runnable@?"));
    EXPECT_EQ(runnable.References(), 0);
}

TEST(ThreadedTimer, CancelReturnsOnlyAfterTheCallInProgress)
{
    std::vector<std::string> log;
    Runnable runnable("runnable", log);
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<bool> finished{false};
    runnable.onRun = [&] {
        started.set_value();
        release.get_future().wait();
        finished.store(true);
    };
    const auto timer = wz::host::CreateTimerService();
    ASSERT_EQ(timer->RunOnce(&runnable, 0), oxa::result::Ok);
    started.get_future().wait();

    std::atomic<bool> cancelling{false};
    std::thread canceller([&] {
        cancelling.store(true);
        EXPECT_EQ(timer->Cancel(&runnable), oxa::result::Ok);
        EXPECT_TRUE(finished.load());
        EXPECT_EQ(runnable.References(), 0);
    });
    // Gives a Cancel that does not wait the chance to return while the call is still held.
    constexpr int Grace = 10'000;
    while (!cancelling.load()) {
        std::this_thread::yield();
    }
    for (int turn = 0; turn < Grace; ++turn) {
        std::this_thread::yield();
    }
    release.set_value();
    canceller.join();
}

TEST(ThreadedTimer, APeriodicRunnableStopsWhenItCancelsItself)
{
    constexpr std::size_t Runs = 3;
    std::vector<std::string> log;
    const auto timer = wz::host::CreateTimerService();
    Runnable runnable("runnable", log);
    std::promise<void> done;
    runnable.onRun = [&] {
        if (log.size() == Runs) {
            EXPECT_EQ(timer->Cancel(&runnable), oxa::result::Ok);
            done.set_value();
        }
    };
    ASSERT_EQ(timer->RunPeriodically(&runnable, 1), oxa::result::Ok);
    done.get_future().wait();

    EXPECT_EQ(timer->Cancel(&runnable), oxa::result::Ok);
    EXPECT_EQ(log.size(), Runs);
    EXPECT_EQ(runnable.References(), 0);
}

TEST(ThreadedTimer, GoingReleasesWhatIsStillScheduled)
{
    std::vector<std::string> log;
    Runnable runnable("runnable", log);
    {
        const auto timer = wz::host::CreateTimerService();
        ASSERT_EQ(timer->RunOnce(&runnable, 3'600'000), oxa::result::Ok);
        ASSERT_EQ(timer->RunPeriodically(&runnable, 3'600'000), oxa::result::Ok);
        EXPECT_EQ(runnable.References(), 2);
    }
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(runnable.References(), 0);
}

} // namespace
