/*
 * Answers from the local machine alone, either with the clock as it stands or with a start time
 * advanced by the uptime.
 */
#include "services/time_control/sources/time_control_system.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/sys_info/sys_info.h"
#include "internal/platform/clock.h"

#include <stdexcept>

namespace wz::services::time_control_internal {

bool TimeControlSystemNative::GetTime(std::uint64_t& time)
{
    time = oxa::platform::SystemTime();
    return true;
}

TimeControlSystem::TimeControlSystem() : m_startTime(oxa::platform::SystemTime())
{
    oxa::CheckResult(oxa::sys_info::GetUptime(m_startUptime));
}

bool TimeControlSystem::GetTime(std::uint64_t& time)
{
    std::uint64_t uptime = 0;
    if (oxa::Failed(oxa::sys_info::GetUptime(uptime))) {
        throw std::runtime_error("oxa::sys_info::GetUptime() failed!");
    }
    // Needs clock and uptime in the same unit: a start time of 1000 with uptime 200 gives 1050 at
    // uptime 250.
    time = m_startTime + (uptime - m_startUptime);
    return true;
}

} // namespace wz::services::time_control_internal
