#include "host/timer_service.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "oxa/runnable.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

enum class Clock
{
    // Milliseconds of the system's steady clock since the queue was made.
    Steady,
    // Stands still until Advance moves it.
    Manual,
};

// The schedules of one service, its clock, and the one call in progress.
class TimerQueue
{
public:
    explicit TimerQueue(Clock clock) : m_clock(clock)
    {}

    oxa::result_t Add(oxa::IRunnable* runnable, std::uint32_t delay, std::uint32_t period) noexcept
    {
        if (runnable == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            oxa::objptr_t<oxa::IRunnable> kept(runnable);
            {
                const std::lock_guard lock(m_mutex);
                m_entries.push_back(Entry{std::move(kept), NowLocked() + delay, period, m_nextSequence++});
            }
            m_changed.notify_all();
        });
    }

    oxa::result_t Cancel(oxa::IRunnable* runnable) noexcept
    {
        std::vector<Entry> removed;
        {
            std::unique_lock lock(m_mutex);
            // The other schedules keep their order; the cancelled ones end up behind them.
            auto cancelled = m_entries.begin();
            for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
                if (entry->runnable.Get() != runnable) {
                    std::iter_swap(cancelled++, entry);
                }
            }
            std::move(cancelled, m_entries.end(), std::back_inserter(removed));
            m_entries.erase(cancelled, m_entries.end());
            if (m_running && m_running->runnable == runnable) {
                m_running->cancelled = true;
                // A runnable that cancels itself from inside its call would wait for itself.
                if (m_running->thread != std::this_thread::get_id()) {
                    m_changed.wait(lock, [&] { return !m_running || m_running->runnable != runnable; });
                }
            }
        }
        // The runnables may go with these references: not under the lock.
        return oxa::result::Ok;
    }

    // The worker thread's loop: runs the schedules as they fall due, until Stop.
    void RunUntilStopped()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            const std::uint64_t now = NowLocked();
            if (RunNext(lock, now)) {
                continue;
            }
            const auto next = Earliest();
            if (next == m_entries.end()) {
                m_changed.wait(lock);
            } else {
                m_changed.wait_for(lock, std::chrono::milliseconds(next->due - now));
            }
        }
    }

    // The worker finishes the call in progress and leaves its loop.
    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
    }

    void Advance(std::uint64_t milliseconds)
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t until = m_manualNow + milliseconds;
        while (RunNext(lock, until)) {
        }
        m_manualNow = until;
    }

    std::uint64_t Now() const
    {
        const std::lock_guard lock(m_mutex);
        return NowLocked();
    }

    std::size_t Pending() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    struct Entry
    {
        oxa::objptr_t<oxa::IRunnable> runnable;
        std::uint64_t due;
        // 0 for a schedule that runs once.
        std::uint32_t period;
        // Orders schedules due at the same time as they were made.
        std::uint64_t sequence;
    };

    struct Running
    {
        oxa::IRunnable* runnable;
        std::thread::id thread;
        bool cancelled;
    };

    std::uint64_t NowLocked() const
    {
        if (m_clock == Clock::Manual) {
            return m_manualNow;
        }
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

    std::vector<Entry>::iterator Earliest()
    {
        return std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& left, const Entry& right) {
            return left.due != right.due ? left.due < right.due : left.sequence < right.sequence;
        });
    }

    // Runs the earliest schedule due by `until` on the calling thread; false when none is. `lock`
    // holds the mutex on entry and on return, but not while the runnable runs.
    bool RunNext(std::unique_lock<std::mutex>& lock, std::uint64_t until)
    {
        const auto next = Earliest();
        if (next == m_entries.end() || next->due > until) {
            return false;
        }
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_running = Running{entry.runnable.Get(), std::this_thread::get_id(), false};
        if (m_clock == Clock::Manual) {
            m_manualNow = std::max(m_manualNow, entry.due);
        }

        lock.unlock();
        static_cast<void>(entry.runnable->Run());
        lock.lock();

        if (entry.period != 0 && !m_running->cancelled) {
            entry.due += entry.period;
            m_entries.push_back(std::move(entry));
        } else {
            // The runnable may go with this reference: not under the lock. Until the call counts
            // as over, Cancel still waits, so that it returns with the reference gone.
            lock.unlock();
            entry.runnable.Reset();
            lock.lock();
        }
        m_running.reset();
        m_changed.notify_all();
        return true;
    }

    const Clock m_clock;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    mutable std::mutex m_mutex;
    // Signals a new schedule, the end of a call and Stop.
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    std::optional<Running> m_running;
    std::uint64_t m_nextSequence = 0;
    std::uint64_t m_manualNow = 0;
    bool m_stopping = false;
};

// The interface over a queue; Interface is ITimerService or what extends it.
template <class Interface>
class QueuedTimerService : public Interface, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_core::ITimerService>;

    oxa::result_t RunOnce(oxa::IRunnable* runnable, std::uint32_t delayMs) noexcept override
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return m_queue->Add(runnable, delayMs, 0);
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RunPeriodically(oxa::IRunnable* runnable, std::uint32_t periodMs) noexcept override
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        // A period of 0 would fall due again and again without end.
        if (periodMs == 0) {
            return oxa::result::InvalidArgument;
        }
        return m_queue->Add(runnable, periodMs, periodMs);
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(oxa::IRunnable* runnable) noexcept override
    {
        return m_queue->Cancel(runnable);
    }

protected:
    explicit QueuedTimerService(Clock clock) : m_queue(std::make_shared<TimerQueue>(clock))
    {}
    ~QueuedTimerService() = default;

    const std::shared_ptr<TimerQueue> m_queue;
};

class ThreadedTimerService : public QueuedTimerService<app_core::ITimerService>
{
public:
    // The worker shares the queue, so that it can finish a call in progress even when the service
    // goes from inside that call.
    ThreadedTimerService()
        : QueuedTimerService(Clock::Steady), m_worker([queue = m_queue] { queue->RunUntilStopped(); })
    {}

    ~ThreadedTimerService()
    {
        m_queue->Stop();
        if (m_worker.get_id() == std::this_thread::get_id()) {
            m_worker.detach();
            return;
        }
        m_worker.join();
    }

private:
    std::thread m_worker;
};

class ManualTimer : public QueuedTimerService<ManualTimerService>
{
public:
    ManualTimer() : QueuedTimerService(Clock::Manual)
    {}

    void Advance(std::uint64_t milliseconds) override
    {
        m_queue->Advance(milliseconds);
    }
    std::uint64_t Now() const override
    {
        return m_queue->Now();
    }
    std::size_t Pending() const override
    {
        return m_queue->Pending();
    }
};

} // namespace

oxa::objptr_t<app_core::ITimerService> CreateTimerService()
{
    oxa::Object<ThreadedTimerService, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<ThreadedTimerService>(nullptr, &created));
    return oxa::objptr_t<app_core::ITimerService>::Adopt(created);
}

oxa::objptr_t<ManualTimerService> CreateManualTimerService()
{
    oxa::Object<ManualTimer, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<ManualTimer>(nullptr, &created));
    return oxa::objptr_t<ManualTimerService>::Adopt(created);
}

} // namespace wz::host
