// The host's timers. A runnable runs on a thread of the service, never inside the call that
// schedules it. One runnable may be scheduled more than once; cancelling removes every schedule
// of it, and after Cancel returns it is not called again. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/runnable.h"

#include <cstdint>

namespace app_core {

struct ITimerService : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xCCD50778;

    // Slot 3: runs `runnable` once, at least `delayMs` milliseconds from now.
    virtual oxa::result_t RunOnce(oxa::IRunnable* runnable, std::uint32_t delayMs) noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    // Slot 5: runs `runnable` every `periodMs` milliseconds until it is cancelled.
    virtual oxa::result_t RunPeriodically(oxa::IRunnable* runnable, std::uint32_t periodMs) noexcept = 0;
    virtual oxa::result_t Reserved6() noexcept = 0;
    // Slot 7.
    virtual oxa::result_t Cancel(oxa::IRunnable* runnable) noexcept = 0;
};

} // namespace app_core
