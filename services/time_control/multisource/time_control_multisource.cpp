/*
 * Joins a timer, an updater and a cache: Schedule puts the updater on the timer, and Get reads
 * what the updater has left in the cache. The fallback stands outside this path and is asked
 * directly.
 */
#include "services/time_control/multisource/time_control_multisource.h"

#include "app_core/timer_service.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/runnable.h"
#include "services/time_control/multisource/time_control_cache.h"
#include "services/time_control/multisource/time_control_updater.h"

#include <utility>

namespace wz::services::time_control_internal {

TimeControlMultisource::TimeControlMultisource(oxa::IServiceLocator* locator, TimeSources sources,
                                               std::unique_ptr<ITimeControl> fallback,
                                               const wz::time_control::TimeCacheSettings& cacheSettings,
                                               std::shared_ptr<SynchronizationEventsProvider> events)
    : m_timer(oxa::GetInterface<app_core::ITimerService>(locator)),
      m_cache(std::make_shared<TimeControlCache>(cacheSettings.updatePeriodMs, std::move(events)))
{
    // The updater takes over the sources and shares the cache, which must therefore exist first.
    // Nothing is scheduled yet, so a throw here leaves no task on the timer.
    m_updater = oxa::MakeLocatorObject<oxa::IRunnable, TimeControlUpdater>(locator, std::move(sources), m_cache);
    m_fallback = std::move(fallback);
}

TimeControlMultisource::~TimeControlMultisource()
{
    // Nothing to do about a timer that will not cancel: the updater keeps what a late pass needs.
    static_cast<void>(m_timer->Cancel(m_updater.Get()));
}

bool TimeControlMultisource::Get(std::uint64_t& time) const
{
    return m_cache->Get(time);
}

bool TimeControlMultisource::GetFallbackTime(std::uint64_t& time) const
{
    // Asks the fallback at each call and stores nothing, so its answer does not make
    // IsSynchronized true. The fallback must not be null.
    return m_fallback->GetTime(time);
}

void TimeControlMultisource::Schedule(std::uint32_t delayMs)
{
    // The same updater object is used for each pass, which is what lets the destructor cancel it
    // by pointer.
    oxa::CheckResult(m_timer->RunOnce(m_updater.Get(), delayMs));
}

bool TimeControlMultisource::IsSynchronized() const
{
    // The time itself is discarded. As Get reads the uptime once a time is stored, this query can
    // throw too.
    std::uint64_t scratch = 0;
    return m_cache->Get(scratch);
}

} // namespace wz::services::time_control_internal
