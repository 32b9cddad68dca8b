/*
 * Keeps a time together with the uptime at which it was stored, and answers with that time plus
 * the uptime passed since. One lock covers both values and the valid flag, so a reader does not
 * see a new time with an old stamp.
 */
#include "services/time_control/multisource/time_control_cache.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/sys_info/sys_info.h"

#include <mutex>
#include <utility>

namespace wz::services::time_control_internal {

namespace {

std::uint64_t Uptime()
{
    std::uint64_t uptime = 0;
    oxa::CheckResult(oxa::sys_info::GetUptime(uptime));
    return uptime;
}

} // namespace

TimeControlCache::TimeControlCache(std::uint32_t updatePeriodMs, std::shared_ptr<SynchronizationEventsProvider> events)
    : m_updatePeriodMs(updatePeriodMs), m_events(std::move(events))
{}

bool TimeControlCache::Get(std::uint64_t& time) const
{
    const std::lock_guard lock(m_lock);
    if (!m_valid) {
        return false;
    }
    // A time of 1000 stored at uptime 50 reads as 1030 at uptime 80.
    time = m_time + (Uptime() - m_uptimeStamp);
    return true;
}

void TimeControlCache::Set(std::uint64_t time)
{
    {
        const std::lock_guard lock(m_lock);
        // Read before the members are touched, so a failure keeps the previous time in use.
        const std::uint64_t uptime = Uptime();
        m_time = time;
        m_uptimeStamp = uptime;
        m_valid = true;
    }
    // A cache made without a provider stores silently.
    if (m_events) {
        m_events->FireTimeSynchronized();
    }
}

} // namespace wz::services::time_control_internal
