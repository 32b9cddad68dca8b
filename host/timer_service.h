// The host's timer service, in two forms that behave alike. A schedule runs its runnable on a
// thread of the service, never inside RunOnce or RunPeriodically. One runnable may be scheduled
// several times; each schedule runs on its own. Cancel removes every schedule of the runnable, and
// once it returns no call of that runnable is running or will start, except that Cancel called
// from inside the runnable's own call does not wait for that call. A schedule keeps a reference to
// its runnable until it has run or is cancelled. Any thread may schedule and cancel.
//
// The threaded service has one worker thread that runs schedules as their time comes, in the order
// they are due. The manual one has a clock of its own that stands still: nothing runs until Advance.
#pragma once

#include "app_core/timer_service.h"
#include "oxa/objptr.h"

#include <cstddef>
#include <cstdint>

namespace wz::host {

class ManualTimerService : public app_core::ITimerService
{
public:
    // Moves the clock forward by `milliseconds` and runs, on the calling thread, every schedule
    // that falls due meanwhile, in the order of its time (a periodic one as often as its period
    // fits). While a runnable runs, the clock shows its time, so what it schedules may fall due in
    // the same Advance. One thread at a time, and not from inside a runnable.
    virtual void Advance(std::uint64_t milliseconds) = 0;
    // The time since the service was created, by its own clock.
    virtual std::uint64_t Now() const = 0;
    // Schedules that have not run yet, periodic ones included.
    virtual std::size_t Pending() const = 0;

protected:
    ~ManualTimerService() = default;
};

oxa::objptr_t<app_core::ITimerService> CreateTimerService();

oxa::objptr_t<ManualTimerService> CreateManualTimerService();

} // namespace wz::host
