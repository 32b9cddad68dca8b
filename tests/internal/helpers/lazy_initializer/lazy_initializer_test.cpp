/*
 * Checks when a component's one-time initialization runs: at once inside CreateInitializer if the
 * wanted uptime has been reached, otherwise from a one-shot timer. Each test fixes the uptime
 * through a clock override, publishes a timer service where one is needed, creates an initializer
 * over a Target and reads the target's count. The timer is a manual one that the test advances, a
 * RecordingTimer whose runnable the test calls itself, or a real one with its own thread. The
 * later tests destroy the initializer before, during and after the timer's run, where the count
 * must never pass one or change afterwards. Traces and live allocator blocks are compared as well,
 * so message texts and ownership are part of what is checked.
 */
#include "app_core/timer_service.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/timer_service.h"
#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/oxa/exception.h"
#include "internal/platform/clock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "oxa/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using oxa::trace_level::Info;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::helpers::lazy_initializer::CreateInitializer;
using wz::helpers::lazy_initializer::IInitializer;
using wz::helpers::lazy_initializer::ILazyInitializedObject;
using wz::host::TraceRecord;

// A level-700 record of `method` of the initializer's namespace, followed by `text`.
TraceRecord Traced(std::string_view method, std::string_view text)
{
    // The separating space belongs to `text`, so every caller begins its text with one.
    return {Info, std::string("wz::helpers::lazy_initializer::").append(method).append(text)};
}

TraceRecord Uptime(std::string_view text)
{
    // With "30s 500ms, init time: 0ms" the whole message ends in "CreateInitializer Current
    // uptime: 30s 500ms, init time: 0ms".
    return Traced("CreateInitializer", std::string(" Current uptime: ").append(text));
}

TraceRecord Skipped()
{
    return Traced("ImmediatelyInitializer::ImmediatelyInitializer",
                  " Timer for lazy initialization is skipped. Initialization starts right now");
}

TraceRecord Signaled()
{
    return Traced("RunnableAdapter::Run", " Timer for lazy initialization is signaled");
}

// The component: counts its initializations, which may take a while. Not reference-counted: the
// initializer holds it raw.
class Target final : public ILazyInitializedObject
{
public:
    std::uint32_t AddRef() noexcept override
    {
        // A constant count: releasing the target never destroys it, so the test alone decides its
        // lifetime and must keep it alive while a run may still reach it.
        return 1;
    }
    std::uint32_t Release() noexcept override
    {
        return 1;
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    oxa::result_t DoLazyInitialize() noexcept override
    {
        // Set before the yields, so a test that sees it true knows that the call has begun, while
        // the count below may still be unchanged.
        entered.store(true);
        for (std::uint32_t step = 0; step < pause; ++step) {
            std::this_thread::yield();
        }
        // Counts the call whatever `answer` is, so a failing initialization is seen as one that
        // ran.
        ++initializations;
        return answer;
    }

    // What DoLazyInitialize returns; a test sets a failure here before it creates the initializer.
    oxa::result_t answer = oxa::result::Ok;
    // Yields before the initialization counts, so that others meet it in progress.
    std::uint32_t pause = 0;
    std::atomic<bool> entered{false};
    // Not atomic: only the adapter's lock orders a timer thread's write against the test's reads.
    std::uint32_t initializations = 0;
};

// A timer that only records: the test runs what it was given, when and where it likes. Its Cancel
// waits for nothing, as a host's need not.
class RecordingTimer final : public wz::host::HostObject<app_core::ITimerService>
{
public:
    oxa::result_t RunOnce(oxa::IRunnable* runnable, std::uint32_t delayMs) noexcept override
    {
        // Recorded even when the timer is told to fail, so `delays` lists requests and not timers
        // that were set.
        delays.push_back(delayMs);
        // A refused runnable is not kept: a reference held here would keep the adapter's memory
        // alive and upset the allocator checks.
        if (oxa::Succeeded(answer)) {
            scheduled = oxa::objptr_t<oxa::IRunnable>(runnable);
        }
        return answer;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RunPeriodically(oxa::IRunnable* /*runnable*/, std::uint32_t /*periodMs*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(oxa::IRunnable* runnable) noexcept override
    {
        // Only notes the pointer. `scheduled` keeps its reference, which lets a test run the
        // adapter after its cancellation.
        cancelled.push_back(runnable);
        return oxa::result::Ok;
    }

    oxa::result_t answer = oxa::result::Ok;
    oxa::objptr_t<oxa::IRunnable> scheduled;
    std::vector<std::uint32_t> delays;
    // Raw pointers without references, good only for comparing with `scheduled`.
    std::vector<oxa::IRunnable*> cancelled;
};

// One case of the immediate path: the uptime, the uptime to initialize at, and the text the trace
// must show for both. An uptime of 30500 is traced as "30s 500ms", as 30500 / 1000 is 30 and 500
// remain.
struct Timing
{
    const char* name;
    std::uint64_t uptimeMs;
    std::uint32_t initTime;
    std::string uptimeTrace;
};

class InitializesAtOnce : public ::testing::TestWithParam<Timing>
{};

// The initialization has to be finished when CreateInitializer returns, with no timer left
// pending. ElementsAre also fixes the order of the two traces and rules out a third.
TEST_P(InitializesAtOnce, WhenLessThanAMillisecondIsLeft)
{
    const Timing& timing = GetParam();
    const oxa::platform::ClockOverride clock({}, [&] { return timing.uptimeMs; });
    const auto timer = wz::host::CreateManualTimerService();
    wz::host::CoreServices host;
    host.locator.Publish<app_core::ITimerService>(timer.Get());
    Target target;

    const std::unique_ptr<IInitializer> initializer = CreateInitializer(&host.locator, &target, timing.initTime);

    EXPECT_EQ(target.initializations, 1U);
    EXPECT_EQ(timer->Pending(), 0U);
    EXPECT_THAT(host.tracer.Records(), ElementsAre(Uptime(timing.uptimeTrace), Skipped()));
}

// The wanted uptime lies 10000 ms back, is exactly now, or is zero. The middle case pins the
// boundary: with nothing left to wait for, no timer of 0 ms is set.
INSTANTIATE_TEST_SUITE_P(LazyInitializer, InitializesAtOnce,
                         ::testing::Values(Timing{"Passed", 100'000, 90'000, "100s 0ms, init time: 90000ms"},
                                           Timing{"Now", 30'500, 30'500, "30s 500ms, init time: 30500ms"},
                                           Timing{"Zero", 30'500, 0, "30s 500ms, init time: 0ms"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The system has been up for 30.5 s; the host's timer only records.
class LazyInitializer : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The adapter goes before the host services it holds.
        m_timer.scheduled.Reset();
    }

    // Members are destroyed from the last to the first, so the host, whose locator may have been
    // given `m_timer`, goes before the timer and the target. Keep this order when adding members.
    const oxa::platform::ClockOverride m_clock{{}, [] { return std::uint64_t{30'500}; }};
    Target m_target;
    RecordingTimer m_timer;
    wz::host::CoreServices m_host;
};

// The wait is the wanted uptime less the present one: 120000 - 30500 = 89500 ms, traced as 89 sec
// 500 millisec.
TEST_F(LazyInitializer, SetsATimerForTheTimeLeftAndInitializesWhenItFires)
{
    const auto timer = wz::host::CreateManualTimerService();
    m_host.locator.Publish<app_core::ITimerService>(timer.Get());

    const auto initializer = CreateInitializer(&m_host.locator, &m_target, 120'000);
    EXPECT_EQ(m_target.initializations, 0U);
    EXPECT_THAT(m_host.tracer.Records(),
                ElementsAre(Uptime("30s 500ms, init time: 120000ms"),
                            Traced("PostponedInitializer::PostponedInitializer",
                                   " Timer for lazy initialization is setted for 89 sec 500 millisec")));

    // One millisecond short of the 89500, so nothing may have run; the next single millisecond
    // completes the wait.
    timer->Advance(89'499);
    EXPECT_EQ(m_target.initializations, 0U);
    timer->Advance(1);
    EXPECT_EQ(m_target.initializations, 1U);
    EXPECT_EQ(m_host.tracer.Records().back(), Signaled());

    // Far more than another full wait, to show that the timer fires once and is not periodic.
    timer->Advance(1'000'000);
    EXPECT_EQ(m_target.initializations, 1U);
}

TEST_F(LazyInitializer, DestroyedBeforeTheTimerFiresCancelsItAndALateRunCallsNothing)
{
    m_host.locator.Publish<app_core::ITimerService>(&m_timer);

    auto initializer = CreateInitializer(&m_host.locator, &m_target, 120'000);
    ASSERT_THAT(m_timer.delays, ElementsAre(89'500U));
    initializer.reset();
    // Cancel must get the very pointer that RunOnce was given, as that is how the timer would find
    // the entry.
    EXPECT_THAT(m_timer.cancelled, ElementsAre(m_timer.scheduled.Get()));
    EXPECT_EQ(m_timer.References(), 1);

    // Stands for a timer that had already taken the runnable when Cancel came. The adapter still
    // answers Ok and traces its signal, but no longer calls the target.
    EXPECT_EQ(m_timer.scheduled->Run(), oxa::result::Ok);
    EXPECT_EQ(m_target.initializations, 0U);
    EXPECT_EQ(m_host.tracer.Records().back(), Signaled());

    // The last reference to the adapter goes here, after which the host's allocator must have got
    // back every block.
    m_timer.scheduled.Reset();
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
}

// The timer has no use for the component's failure, so the adapter's Run answers Ok even though
// DoLazyInitialize gave InvalidState.
TEST_F(LazyInitializer, IgnoresTheResultOfAPostponedInitialization)
{
    m_host.locator.Publish<app_core::ITimerService>(&m_timer);
    m_target.answer = oxa::result::InvalidState;

    const auto initializer = CreateInitializer(&m_host.locator, &m_target, 120'000);

    EXPECT_EQ(m_timer.scheduled->Run(), oxa::result::Ok);
    EXPECT_EQ(m_target.initializations, 1U);
}

// An init time of 0 takes the immediate path, where the caller is still there to receive the
// failure. No timer service is published, and the code is InvalidState rather than NotFound, so
// this path does not depend on one.
TEST_F(LazyInitializer, AFailedImmediateInitializationThrowsItsCode)
{
    m_target.answer = oxa::result::InvalidState;

    try {
        static_cast<void>(CreateInitializer(&m_host.locator, &m_target, 0));
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::InvalidState);
    }
}

// Two ways to fail: the service refuses the timer, or the locator has no service at all. Both
// codes must reach the caller unchanged.
TEST_F(LazyInitializer, ATimerThatCannotBeSetFailsTheCreation)
{
    m_timer.answer = oxa::result::InsufficientResources;
    wz::host::CoreServices withTimer;
    withTimer.locator.Publish<app_core::ITimerService>(&m_timer);
    wz::host::CoreServices withoutTimer;

    struct Case
    {
        wz::host::CoreServices* host;
        oxa::result_t code;
    };
    for (const auto& [host, code] :
         {Case{&withTimer, oxa::result::InsufficientResources}, Case{&withoutTimer, oxa::result::NotFound}}) {
        try {
            static_cast<void>(CreateInitializer(&host->locator, &m_target, 120'000));
            // Unlike FAIL, this does not leave the function, so the second case is still tried.
            ADD_FAILURE() << "no exception";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), code);
        }
        // The constructor threw halfway, so what had been allocated until then must be freed
        // without an initializer to do it.
        EXPECT_EQ(host->allocator.LiveBlocks(), 0U);
    }
    EXPECT_EQ(m_target.initializations, 0U);
}

// A host whose Cancel does not wait: destroying the initializer still waits for an initialization
// that a timer thread has begun, and none begins afterwards.
TEST_F(LazyInitializer, DestructionWaitsForAnInitializationInProgress)
{
    constexpr std::uint32_t Pause = 10'000;
    m_host.locator.Publish<app_core::ITimerService>(&m_timer);
    m_target.pause = Pause;
    auto initializer = CreateInitializer(&m_host.locator, &m_target, 120'000);

    // The lambda copies the smart pointer, so the thread holds its own reference to the adapter
    // while the initializer is destroyed.
    std::thread timerThread([runnable = m_timer.scheduled] { static_cast<void>(runnable->Run()); });
    // Without this wait the destruction could win the race, and the count below would rightly be
    // 0.
    while (!m_target.entered.load()) {
        std::this_thread::yield();
    }
    initializer.reset();
    // Read before the join on purpose: the target counts only after its 10000 yields, so a 1 here
    // shows that reset() waited for the call to end.
    EXPECT_EQ(m_target.initializations, 1U);
    timerThread.join();

    EXPECT_EQ(m_timer.scheduled->Run(), oxa::result::Ok);
    EXPECT_EQ(m_target.initializations, 1U);
}

// The timer's own thread fires while the component destroys its initializer: the initialization
// runs once or not at all, and never after the initializer is gone. Every second round waits until
// the initialization has begun, so that the destruction meets it running.
TEST(LazyInitializerThreads, ATimerFiringWhileTheInitializerIsDestroyed)
{
    constexpr std::uint32_t Rounds = 200;
    constexpr std::uint32_t Pause = 1000;
    const oxa::platform::ClockOverride clock({}, [] { return std::uint64_t{1'000}; });
    const auto timer = wz::host::CreateTimerService();
    wz::host::CoreServices host;
    // The expected traces are of level Info, which this limit leaves out; the record list
    // therefore stays empty unless something worse is reported.
    host.tracer.TraceUpTo(oxa::trace_level::Warning);
    host.locator.Publish<app_core::ITimerService>(timer.Get());

    // Sized once and never grown, as the timer's thread holds raw pointers to the elements. They
    // also outlive their rounds, so a late initialization would still be counted.
    std::vector<Target> targets(Rounds);
    std::vector<std::uint32_t> atDestruction;
    for (std::uint32_t round = 0; round < Rounds; ++round) {
        Target& target = targets[round];
        target.pause = Pause;
        // With the uptime fixed at 1000 ms, 1001 leaves a timer of 1 ms, short enough to fire
        // around the time of the reset.
        auto initializer = CreateInitializer(&host.locator, &target, 1'001);
        while (round % 2 == 1 && !target.entered.load()) {
            std::this_thread::yield();
        }
        initializer.reset();
        // The count at the moment the initializer is gone, compared with the final count once all
        // rounds are over.
        atDestruction.push_back(target.initializations);
    }

    for (std::uint32_t round = 0; round < Rounds; ++round) {
        if (round % 2 == 1) {
            EXPECT_EQ(atDestruction[round], 1U) << "round " << round;
        }
        EXPECT_LE(atDestruction[round], 1U) << "round " << round;
        // A difference means that an initialization began or ended after its initializer had been
        // destroyed.
        EXPECT_EQ(targets[round].initializations, atDestruction[round]) << "round " << round;
    }
    EXPECT_THAT(host.tracer.Records(), IsEmpty());
    EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
}

} // namespace
