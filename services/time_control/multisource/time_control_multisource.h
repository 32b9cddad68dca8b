// The sources of one set of settings: the ordered trusted sources, the fallback, the cache of the
// last synchronized time and the update task that the host's timer runs. A pass asks the sources in
// order and stores the first answer; the cache then gives that time carried forward on the uptime.
// No pass runs on its own: one runs for each Schedule.
//
// Made and destroyed by the time-control object under its lock; Get, GetFallbackTime and
// IsSynchronized run on the callers' threads, passes on the timer's. A pass that runs while the
// multisource goes may finish: it holds the cache.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "services/time_control/multisource/synchronization_events_provider.h"
#include "services/time_control/sources/time_source.h"
#include "wz/time_control/settings.h"

#include <cstdint>
#include <memory>

namespace app_core {
struct ITimerService;
} // namespace app_core

namespace oxa {
struct IRunnable;
} // namespace oxa

namespace wz::services::time_control_internal {

class TimeControlCache;

class TimeControlMultisource
{
public:
    // Takes the timer service and the tracer from `locator`; a missing service throws. It runs no
    // pass until its owner schedules the first, once it is in place: a sink told of that pass may
    // ask for the time at once, and must find this multisource answering.
    TimeControlMultisource(oxa::IServiceLocator* locator, TimeSources sources, std::unique_ptr<ITimeControl> fallback,
                           const wz::time_control::TimeCacheSettings& cacheSettings,
                           std::shared_ptr<SynchronizationEventsProvider> events);
    TimeControlMultisource(const TimeControlMultisource&) = delete;
    TimeControlMultisource& operator=(const TimeControlMultisource&) = delete;
    // Takes the update task off the timer.
    ~TimeControlMultisource();

    // The synchronized time carried forward; false while no pass has found one.
    bool Get(std::uint64_t& time) const;
    bool GetFallbackTime(std::uint64_t& time) const;
    // One more pass after `delayMs`; a timer that refuses throws.
    void Schedule(std::uint32_t delayMs);
    bool IsSynchronized() const;

private:
    oxa::objptr_t<app_core::ITimerService> m_timer;
    std::unique_ptr<ITimeControl> m_fallback;
    std::shared_ptr<TimeControlCache> m_cache;
    oxa::objptr_t<oxa::IRunnable> m_updater;
};

} // namespace wz::services::time_control_internal
