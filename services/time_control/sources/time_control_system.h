// The two sources that stand in while no trusted source has answered: the system clock itself, and
// the system clock as it was when the source was made, carried forward on the uptime, which
// setting the clock does not move. Any thread.
#pragma once

#include "services/time_control/sources/time_source.h"

#include <cstdint>

namespace wz::services::time_control_internal {

// Always answers the current system time.
class TimeControlSystemNative final : public ITimeControl
{
public:
    bool GetTime(std::uint64_t& time) override;
};

class TimeControlSystem final : public ITimeControl
{
public:
    // Reads the clock and the uptime; an uptime that cannot be read throws CheckResultFailedException.
    TimeControlSystem();

    // The clock at construction plus the uptime since. An uptime that cannot be read throws
    // std::runtime_error: this source has no "no time" to give.
    bool GetTime(std::uint64_t& time) override;

private:
    std::uint64_t m_startTime = 0;
    std::uint64_t m_startUptime = 0;
};

} // namespace wz::services::time_control_internal
