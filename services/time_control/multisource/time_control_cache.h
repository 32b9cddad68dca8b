// The last synchronized time of one multisource, shared by the multisource (its callers' threads)
// and the updater (the timer's thread). The stored time is carried forward on the system uptime,
// so that setting the clock does not move it. Storing a time tells the subscribers of the
// time-synchronized event, after the cache's lock is released: a sink may ask the cache again, on
// any thread, without waiting on the thread that stored.
#pragma once

#include "internal/platform/recursive_lock.h"
#include "services/time_control/multisource/synchronization_events_provider.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace wz::services::time_control_internal {

class TimeControlCache
{
public:
    // `updatePeriodMs` is kept for the settings' sake; nothing reads it.
    TimeControlCache(std::uint32_t updatePeriodMs, std::shared_ptr<SynchronizationEventsProvider> events);
    TimeControlCache(const TimeControlCache&) = delete;
    TimeControlCache& operator=(const TimeControlCache&) = delete;
    ~TimeControlCache() = default;

    // The stored time advanced by the uptime since it was stored; false, `time` untouched, while
    // none is stored. An uptime that cannot be read throws CheckResultFailedException.
    bool Get(std::uint64_t& time) const;
    // Stores `time` as of the current uptime, then fires the time-synchronized event. An uptime
    // that cannot be read throws CheckResultFailedException and stores nothing.
    void Set(std::uint64_t time);

private:
    mutable oxa::platform::RecursiveLock m_lock;
    bool m_valid = false;
    std::uint64_t m_time = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_uptimeStamp = 0;
    [[maybe_unused]] std::uint32_t m_updatePeriodMs;
    std::shared_ptr<SynchronizationEventsProvider> m_events;
};

} // namespace wz::services::time_control_internal
