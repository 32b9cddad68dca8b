// One set of sources on the host's timer: when passes run, what they store, how the stored time
// runs on the uptime whatever the clock does, who is told, and how the multisource leaves the
// timer. The manual timer runs the passes on the test's thread; the clock and the uptime are the
// test's.
#include "app_core/timer_service.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/timer_service.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "internal/platform/clock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "services/time_control/multisource/synchronization_events_provider.h"
#include "services/time_control/multisource/time_control_multisource.h"
#include "services/time_control/sources/time_source.h"
#include "tests/support/concurrent_reads.h"
#include "tests/support/trace_cursor.h"
#include "wz/time_control/settings.h"
#include "wz/time_control/time_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;
using wz::services::time_control_internal::ITimeControl;
using wz::services::time_control_internal::SynchronizationEventsProvider;
using wz::services::time_control_internal::TimeControlMultisource;
using wz::services::time_control_internal::TimeSources;

// A tick is 100 nanoseconds, counted from the start of 1601.
constexpr std::uint64_t TicksPerSecond = 10'000'000;
// 2020-01-01 00:00:00 UTC and 1994-11-06 08:49:37 UTC.
constexpr std::uint64_t WallClockStart = 132'223'104'000'000'000;
// More than 25 years before the wall clock's start, so a result shows at once whether it came from
// a source or from the clock.
constexpr std::uint64_t SourceTime = 124'285'853'770'000'000;
constexpr std::uint32_t FirstDelayMs = 3'000;
constexpr oxa::result_t TimerRefusal = static_cast<oxa::result_t>(0x80000221U);

// What one fake source does when it is asked; the test keeps it while the multisource owns the
// source.
struct SourceScript
{
    // The three ways in which a source can end a call. The test may change the choice between
    // passes.
    enum class Answer : std::uint8_t
    {
        Time,
        Nothing,
        Throw,
    };

    // The fields are atomic because a pass may ask the source on one thread while the test reads
    // or sets them on another.
    std::atomic<Answer> answer = Answer::Nothing;
    std::atomic<std::uint64_t> time = 0;
    std::atomic<int> calls = 0;
    // Runs inside each call, before the answer; set before the source is first asked.
    std::function<void()> during;
};

class ScriptedSource final : public ITimeControl
{
public:
    explicit ScriptedSource(std::shared_ptr<SourceScript> script) : m_script(std::move(script))
    {}

    bool GetTime(std::uint64_t& time) override
    {
        // Counted before anything else, so a call that throws or destroys the multisource is
        // counted as well.
        ++m_script->calls;
        if (m_script->during) {
            // This may destroy the multisource that owns the source. The script is read again
            // right afterwards, so the running pass has to keep its sources alive until this
            // method returns.
            m_script->during();
        }
        switch (m_script->answer.load()) {
        case SourceScript::Answer::Time:
            time = m_script->time;
            return true;
        case SourceScript::Answer::Nothing:
            return false;
        case SourceScript::Answer::Throw:
            break;
        }
        // Reached through the break above. The text is what the trace test looks for in the error
        // record.
        throw std::runtime_error("the source broke down");
    }

private:
    std::shared_ptr<SourceScript> m_script;
};

class CountingSink final : public wz::host::HostObject<wz::time_control::ITimeSynchronizationEvents>
{
public:
    oxa::result_t OnTimeSynchronized() noexcept override
    {
        // Atomic, since the event arrives on the thread that runs the pass and the count may be
        // read on another.
        ++m_calls;
        if (m_during) {
            m_during();
        }
        return oxa::result::Ok;
    }

    void During(std::function<void()> during)
    {
        m_during = std::move(during);
    }
    int Calls() const
    {
        return m_calls;
    }

private:
    std::atomic<int> m_calls = 0;
    std::function<void()> m_during;
};

// A timer that answers RunOnce with a code of the test's choice and runs nothing itself. It holds
// what it accepts until Cancel, which lets go even of a runnable that is running.
class FakeTimer final : public wz::host::HostObject<app_core::ITimerService>
{
public:
    oxa::result_t RunOnce(oxa::IRunnable* runnable, std::uint32_t /*delayMs*/) noexcept override
    {
        // Refused runnables are noted too. These are bare pointers without a reference, so they
        // may be compared after the object has gone but not followed.
        scheduled.push_back(runnable);
        if (oxa::Succeeded(refusal)) {
            // Keeping the runnable takes a reference, as a timer does for work that it has
            // accepted.
            held.emplace_back(runnable);
        }
        return refusal;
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
        cancelled.push_back(runnable);
        // Drops the timer's reference at once, which may be the last one if the runnable does not
        // hold itself while it runs.
        std::erase_if(held, [runnable](const auto& kept) { return kept.Get() == runnable; });
        // Reports a failure although the entry is gone, to show that the multisource does not
        // depend on this result.
        return TimerRefusal;
    }

    oxa::result_t refusal = oxa::result::Ok;
    std::vector<oxa::IRunnable*> scheduled;
    std::vector<oxa::IRunnable*> cancelled;
    std::vector<oxa::objptr_t<oxa::IRunnable>> held;
};

oxa::result_t ThrownCode(const std::function<void()>& operation)
{
    try {
        // Only failed checks are turned into codes; an exception of an unrelated type goes on to
        // the test.
        operation();
    } catch (const oxa::CheckResultFailedException& failure) {
        return failure.Code();
    }
    return oxa::result::Ok;
}

class Multisource : public ::testing::Test
{
protected:
    Multisource()
    {
        // The multisource looks for its timer while it is being made, so the timer is published
        // before a test can call Make.
        m_core.locator.Publish<app_core::ITimerService>(m_timer.Get());
    }
    ~Multisource() override
    {
        // Going away must cancel what is still scheduled, so the multisource is dropped before the
        // timer and the object count are checked.
        m_multisource.reset();
        EXPECT_EQ(m_timer->Pending(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    }

    // A source at the end of the list, asked in list order.
    std::shared_ptr<SourceScript> AddSource(SourceScript::Answer answer, std::uint64_t time = 0)
    {
        // Shared by the source and the test, so the test can still read the counts after the
        // multisource has destroyed the source.
        auto script = std::make_shared<SourceScript>();
        script->answer = answer;
        script->time = time;
        m_sources.push_back(std::make_unique<ScriptedSource>(script));
        return script;
    }

    std::unique_ptr<TimeControlMultisource> MakeUnscheduled(oxa::IServiceLocator& locator)
    {
        // Moves the list out of the fixture, so sources must be added before this call, and a
        // second multisource in the same test starts without them.
        return std::make_unique<TimeControlMultisource>(&locator, std::move(m_sources),
                                                        std::make_unique<ScriptedSource>(m_fallback),
                                                        wz::time_control::TimeCacheSettings{60'000}, m_events);
    }
    // Made and given its first pass, as the time-control object does once it is in place.
    TimeControlMultisource& Make(oxa::IServiceLocator& locator)
    {
        auto made = MakeUnscheduled(locator);
        // Schedules before the fixture takes ownership. If the timer refuses, the exception
        // destroys the new object and the fixture's pointer stays as it was.
        made->Schedule(FirstDelayMs);
        m_multisource = std::move(made);
        return *m_multisource;
    }
    TimeControlMultisource& Make()
    {
        return Make(m_core.locator);
    }

    // The time of the first pass has come.
    void FirstPass()
    {
        // Moves only the timer. The uptime has a counter of its own, so a pass can run without the
        // stored time growing older.
        m_timer->Advance(FirstDelayMs);
    }
    void PassUptime(std::uint64_t milliseconds)
    {
        // Moves only the uptime, so the stored time runs on but no pass becomes due.
        m_uptimeMs += milliseconds;
    }

    const oxa::objptr_t<wz::host::ManualTimerService> m_timer = wz::host::CreateManualTimerService();
    // The timer is an object of the runtime too.
    const std::int32_t m_objectsAtStart = oxa::detail::ModuleObjectCount();
    wz::host::CoreServices m_core;
    wz::test::TraceCursor m_traces{m_core.tracer};
    // Starts at one day, so that the stamps are not 0 and a forgotten stamp would show as a day
    // too much. Atomic like the clock, as other threads read both.
    std::atomic<std::uint64_t> m_uptimeMs = 86'400'000;
    std::atomic<std::uint64_t> m_wallClock = WallClockStart;
    // Both functions read the members above, so the override is declared after them and is taken
    // back before they go.
    const oxa::platform::ClockOverride m_clock{[this] { return m_wallClock.load(); },
                                               [this] { return m_uptimeMs.load(); }};
    // Shared with the multisource, so a test can subscribe before it is made and a pass can still
    // fire after it has gone.
    const std::shared_ptr<SynchronizationEventsProvider> m_events = std::make_shared<SynchronizationEventsProvider>();
    const std::shared_ptr<SourceScript> m_fallback = std::make_shared<SourceScript>();
    TimeSources m_sources;
    std::unique_ptr<TimeControlMultisource> m_multisource;
};

TEST_F(Multisource, StoresTheFirstAnswerAndRunsItOnTheUptime)
{
    const auto failing = AddSource(SourceScript::Answer::Nothing);
    const auto answering = AddSource(SourceScript::Answer::Time, SourceTime);
    // Its time is a second later than that of the source before it, so a pass that went on after
    // the first answer would show in the result too.
    const auto unasked = AddSource(SourceScript::Answer::Time, SourceTime + TicksPerSecond);
    auto& multisource = Make();

    FirstPass();

    std::uint64_t time = 0;
    ASSERT_TRUE(multisource.Get(time));
    // Exact, because the uptime has not moved since the answer was stored.
    EXPECT_EQ(time, SourceTime);
    EXPECT_TRUE(multisource.IsSynchronized());
    EXPECT_EQ(failing->calls, 1);
    EXPECT_EQ(answering->calls, 1);
    EXPECT_EQ(unasked->calls, 0);

    PassUptime(1'000);
    ASSERT_TRUE(multisource.Get(time));
    // 1000 ms of uptime become 10,000,000 ticks, although neither the clock nor the source has
    // changed.
    EXPECT_EQ(time, SourceTime + TicksPerSecond);
}

TEST_F(Multisource, RunsNoPassUntilScheduled)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    const auto multisource = MakeUnscheduled(m_core.locator);
    EXPECT_EQ(m_timer->Pending(), 0U);
    // Even when the usual first delay has passed, the source is not asked: construction alone puts
    // nothing on the timer.
    m_timer->Advance(FirstDelayMs);
    EXPECT_EQ(source->calls, 0);
    EXPECT_FALSE(multisource->IsSynchronized());
}

TEST_F(Multisource, RunsTheFirstPassAfterTheFirstDelayAndNotBefore)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    auto& multisource = Make();
    EXPECT_EQ(m_timer->Pending(), 1U);

    // Stops at 2999 ms, one short of the delay, to fix the limit from below.
    m_timer->Advance(FirstDelayMs - 1);
    std::uint64_t time = 7;
    EXPECT_FALSE(multisource.Get(time));
    // Without a stored time the output keeps the 7 that was put in before the call.
    EXPECT_EQ(time, 7U);
    EXPECT_FALSE(multisource.IsSynchronized());
    EXPECT_EQ(source->calls, 0);

    m_timer->Advance(1);
    EXPECT_EQ(source->calls, 1);
    EXPECT_TRUE(multisource.IsSynchronized());
}

TEST_F(Multisource, KeepsTheEarlierTimeRunningWhenALaterPassFindsNone)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    auto& multisource = Make();
    FirstPass();

    source->answer = SourceScript::Answer::Nothing;
    PassUptime(5'000);
    multisource.Schedule(0);
    // Advancing by 0 runs what is already due, so a pass scheduled with no delay runs here.
    m_timer->Advance(0);
    PassUptime(2'000);

    EXPECT_EQ(source->calls, 2);
    std::uint64_t time = 0;
    ASSERT_TRUE(multisource.Get(time));
    // 5 s before the empty pass and 2 s after it make 7 s since the only answer, so a pass without
    // an answer must not renew the stamp.
    EXPECT_EQ(time, SourceTime + 7 * TicksPerSecond);
}

TEST_F(Multisource, ReplacesTheTimeAndItsStampOnEveryAnswer)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    auto& multisource = Make();
    FirstPass();

    PassUptime(5'000);
    source->time = SourceTime + 60 * TicksPerSecond;
    multisource.Schedule(0);
    m_timer->Advance(0);
    PassUptime(1'000);

    std::uint64_t time = 0;
    ASSERT_TRUE(multisource.Get(time));
    // The new answer is 60 s ahead and 1 s old, which makes 61. Had the old stamp been kept, the
    // result would be 66.
    EXPECT_EQ(time, SourceTime + 61 * TicksPerSecond);
}

TEST_F(Multisource, IsNotMovedBySettingTheClock)
{
    AddSource(SourceScript::Answer::Time, SourceTime);
    auto& multisource = Make();
    FirstPass();

    // One hour forward, then a day back from the start. The uptime stands still, so both must give
    // the stored time exactly.
    for (const std::uint64_t clock :
         {WallClockStart + 3'600 * TicksPerSecond, WallClockStart - 86'400 * TicksPerSecond}) {
        m_wallClock = clock;
        std::uint64_t time = 0;
        ASSERT_TRUE(multisource.Get(time));
        EXPECT_EQ(time, SourceTime);
    }
}

TEST_F(Multisource, RunsOnePassForEachSchedule)
{
    const auto source = AddSource(SourceScript::Answer::Nothing);
    auto& multisource = Make();
    for (int schedule = 0; schedule < 10; ++schedule) {
        multisource.Schedule(0);
    }
    // The ten requests come on top of the first pass that Make has scheduled; they are not merged
    // into one.
    EXPECT_EQ(m_timer->Pending(), 11U);

    m_timer->Advance(0);
    // The ten without delay run now, while the first pass still waits for its 3000 ms.
    EXPECT_EQ(source->calls, 10);
    FirstPass();
    EXPECT_EQ(source->calls, 11);
    EXPECT_EQ(m_timer->Pending(), 0U);
}

TEST_F(Multisource, StaysUnsynchronizedWithoutSources)
{
    auto& multisource = Make();
    multisource.Schedule(0);

    FirstPass();

    EXPECT_FALSE(multisource.IsSynchronized());
    EXPECT_EQ(m_timer->Pending(), 0U);
    // An empty list is not an error: the two passes leave no record of the kind that a throwing
    // source does.
    EXPECT_TRUE(m_traces.Take({300}).empty());
}

TEST_F(Multisource, AsksTheFallbackOnlyWhenTold)
{
    AddSource(SourceScript::Answer::Time, SourceTime);
    m_fallback->answer = SourceScript::Answer::Time;
    // Differs from the source's time, so the result below can only have come from the fallback.
    m_fallback->time = WallClockStart;
    auto& multisource = Make();
    FirstPass();
    // The pass had its answer from a listed source and did not touch the fallback.
    EXPECT_EQ(m_fallback->calls, 0);

    std::uint64_t time = 0;
    ASSERT_TRUE(multisource.GetFallbackTime(time));
    EXPECT_EQ(time, WallClockStart);
    EXPECT_EQ(m_fallback->calls, 1);
}

TEST_F(Multisource, TracesASourceThatThrowsAndEndsThePass)
{
    const auto throwing = AddSource(SourceScript::Answer::Throw);
    const auto answering = AddSource(SourceScript::Answer::Time, SourceTime);
    auto& multisource = Make();

    FirstPass();

    const auto errors = m_traces.Take({300});
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0].text, HasSubstr("the source broke down"));
    // The exception ends the whole pass, so the source behind the broken one is not asked although
    // it has an answer.
    EXPECT_EQ(answering->calls, 0);
    EXPECT_FALSE(multisource.IsSynchronized());

    // The next pass starts afresh.
    throwing->answer = SourceScript::Answer::Nothing;
    multisource.Schedule(0);
    m_timer->Advance(0);
    // The first source now merely has no time, so the pass goes on to the second and stores its
    // answer.
    EXPECT_TRUE(multisource.IsSynchronized());
}

TEST_F(Multisource, TellsTheSubscribersOfEachPassThatFindsATime)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    CountingSink sink;
    m_events->Subscribe(&sink);
    auto& multisource = Make();

    FirstPass();
    EXPECT_EQ(sink.Calls(), 1);

    source->answer = SourceScript::Answer::Nothing;
    multisource.Schedule(0);
    m_timer->Advance(0);
    // A pass without an answer fires no event, although an earlier time is still stored and
    // running.
    EXPECT_EQ(sink.Calls(), 1);

    source->answer = SourceScript::Answer::Time;
    multisource.Schedule(0);
    m_timer->Advance(0);
    EXPECT_EQ(sink.Calls(), 2);
    // The sink is a local, while the provider belongs to the fixture and lives longer, so it must
    // be taken off the list before it goes.
    m_events->Unsubscribe(&sink);
}

// A sink that waits for another thread's Get would wait for ever if the cache still held its lock.
TEST_F(Multisource, TellsTheSubscribersWithTheCacheUnlocked)
{
    AddSource(SourceScript::Answer::Time, SourceTime);
    auto& multisource = Make();
    CountingSink sink;
    std::uint64_t time = 0;
    // Kept outside the sink: a caller that cannot get in is waited for only once the sink is done.
    std::future<bool> asked;
    // Starts with a value that waiting on a launched thread does not give, so the test also fails
    // if the sink is never called.
    std::future_status waited = std::future_status::deferred;
    sink.During([&] {
        // The other thread matters: a lock held by the pass would stop it here, while a call from
        // the same thread might get through a recursive lock.
        asked = std::async(std::launch::async, [&] { return multisource.Get(time); });
        // The wait has a limit, so a lock that is still held makes the test fail instead of
        // hanging it.
        waited = asked.wait_for(std::chrono::seconds(30));
    });
    m_events->Subscribe(&sink);

    FirstPass();

    EXPECT_EQ(waited, std::future_status::ready);
    // Asserted because calling get on a future without a state is undefined.
    ASSERT_TRUE(asked.valid());
    EXPECT_TRUE(asked.get());
    // Read only after get has returned, so the other thread has finished writing to it.
    EXPECT_EQ(time, SourceTime);
    m_events->Unsubscribe(&sink);
}

TEST_F(Multisource, IsAModuleObjectOnTheTimerUntilItGoes)
{
    AddSource(SourceScript::Answer::Nothing);
    auto& multisource = Make();
    multisource.Schedule(0);
    multisource.Schedule(10);
    // Three passes are waiting but the count is one higher, so they share a single runtime object
    // and do not add one each.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart + 1);
    EXPECT_EQ(m_timer->Pending(), 3U);

    m_multisource.reset();

    // All three entries go at once, whether they were due at 0, 10 or 3000 ms.
    EXPECT_EQ(m_timer->Pending(), 0U);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
}

TEST_F(Multisource, LetsAPassThatIsRunningFinishAfterItGoes)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    // Destroys the multisource in the middle of its own pass, from inside the source that the pass
    // is asking.
    source->during = [this] { m_multisource.reset(); };
    CountingSink sink;
    m_events->Subscribe(&sink);
    // The returned reference is not kept, because it would dangle as soon as the pass has run.
    Make();

    FirstPass();

    EXPECT_EQ(source->calls, 1);
    // The pass was not cut short: it took the answer and told the subscribers after its owner had
    // gone.
    EXPECT_EQ(sink.Calls(), 1);
    EXPECT_EQ(m_timer->Pending(), 0U);
    m_events->Unsubscribe(&sink);
}

TEST_F(Multisource, LetsAPassFinishWhenTheTimerLetsGoOfItOnCancel)
{
    FakeTimer timer;
    // Built over the core locator, so the fake timer takes the place of the manual one while the
    // other services are still found.
    wz::host::ServiceLocator locator(&m_core.locator);
    locator.Publish<app_core::ITimerService>(&timer);
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    source->during = [this] { m_multisource.reset(); };
    CountingSink sink;
    m_events->Subscribe(&sink);
    Make(locator);
    ASSERT_EQ(timer.held.size(), 1U);

    // Run through a bare pointer, and Cancel drops the timer's reference midway. The updater must
    // therefore hold itself until Run returns.
    timer.scheduled[0]->Run();

    EXPECT_TRUE(timer.held.empty());
    EXPECT_EQ(sink.Calls(), 1);
    // The hold taken for the run has ended too, so nothing is left of the updater.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    m_events->Unsubscribe(&sink);
}

TEST_F(Multisource, NeedsATimer)
{
    // A second set of core services, because the fixture's own locator already has a timer
    // published.
    wz::host::CoreServices core;

    EXPECT_THROW(Make(core.locator), oxa::GetInterfaceException);
}

TEST_F(Multisource, FailsWhenTheTimerRefuses)
{
    FakeTimer timer;
    timer.refusal = TimerRefusal;
    wz::host::ServiceLocator locator(&m_core.locator);
    locator.Publish<app_core::ITimerService>(&timer);

    EXPECT_EQ(ThrownCode([&] { Make(locator); }), TimerRefusal);
    ASSERT_EQ(timer.scheduled.size(), 1U);
    // The failed multisource cancels on its way out, even though the timer never accepted its
    // runnable.
    EXPECT_THAT(timer.cancelled, ::testing::ElementsAre(timer.scheduled[0])) << "the refused multisource has gone";
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);

    timer.refusal = oxa::result::Ok;
    auto& multisource = Make(locator);
    timer.refusal = TimerRefusal;
    // A refusal later on reaches the caller of Schedule in the same way, but the multisource stays
    // in place.
    EXPECT_EQ(ThrownCode([&] { multisource.Schedule(0); }), TimerRefusal);

    m_multisource.reset();
    ASSERT_EQ(timer.scheduled.size(), 3U);
    // One request came from the multisource that failed and two from the one that lives, which
    // hands over the same runnable each time.
    EXPECT_EQ(timer.scheduled[1], timer.scheduled[2]);
    // A timer that will not cancel changes nothing: the multisource goes all the same.
    EXPECT_THAT(timer.cancelled, ::testing::ElementsAre(timer.scheduled[0], timer.scheduled[1]));
}

TEST_F(Multisource, RunsAnUpdaterThatAnswersOnlyAsARunnable)
{
    FakeTimer timer;
    wz::host::ServiceLocator locator(&m_core.locator);
    locator.Publish<app_core::ITimerService>(&timer);
    Make(locator);
    ASSERT_EQ(timer.scheduled.size(), 1U);
    // No reference is taken; the pointer stays good because the fake timer holds the updater until
    // the reset at the end.
    oxa::IRunnable* const updater = timer.scheduled[0];

    for (const oxa::iid_t iid : {oxa::iid_t{0}, oxa::IRunnable::Iid}) {
        void* answered = nullptr;
        ASSERT_EQ(updater->QueryInterface(iid, &answered), oxa::result::Ok);
        EXPECT_EQ(answered, updater);
        // A successful query hands out a reference, which has to be given back or the updater
        // would outlive the test.
        static_cast<oxa::IRunnable*>(answered)->Release();
    }
    // Starts as a pointer that is not null, so the last check shows that a refused query clears
    // the output.
    void* answered = &timer;
    EXPECT_EQ(updater->QueryInterface(app_core::ITimerService::Iid, &answered), oxa::result::NoInterface);
    EXPECT_EQ(answered, nullptr);
    // The timer and its locator are locals and go before the fixture does, so the multisource must
    // cancel while they still exist.
    m_multisource.reset();
}

// Callers ask on their threads while passes store on the timer's.
TEST_F(Multisource, AnswersCallersWhilePassesStore)
{
    const auto source = AddSource(SourceScript::Answer::Time, SourceTime);
    CountingSink sink;
    m_events->Subscribe(&sink);
    auto& multisource = Make();
    // The first time is stored before the readers start; otherwise an early Get would rightly
    // answer false and count as wrong.
    FirstPass();

    constexpr int Callers = 4;
    const auto reads = wz::test::ReadWhileChanging(
        Callers,
        [&] {
            std::uint64_t time = 0;
            // The source keeps giving the same time and the uptime only grows, so a correct answer
            // is never below SourceTime.
            return multisource.Get(time) && time >= SourceTime && multisource.IsSynchronized();
        },
        [&] {
            for (int pass = 0; pass < 200; ++pass) {
                // Moves the uptime before each pass, so the stamps differ and the readers meet a
                // changing stored time.
                PassUptime(10);
                multisource.Schedule(0);
                m_timer->Advance(0);
            }
        });

    EXPECT_EQ(reads.wrong, 0);
    // The 200 passes of the loop and the first one; the event count below must match, so no pass
    // was lost or run twice.
    EXPECT_EQ(source->calls, 201);
    EXPECT_EQ(sink.Calls(), 201);
    m_events->Unsubscribe(&sink);
}

} // namespace
