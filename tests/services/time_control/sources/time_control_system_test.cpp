/*
 * Tests two local time sources with the wall clock and the uptime replaced by fixture values.
 * TimeControlSystem must take the clock once at construction and then advance by uptime, while
 * TimeControlSystemNative must follow the clock and ignore uptime. The tests move the two values
 * separately, so an answer shows which one was used.
 */
#include "internal/platform/clock.h"
#include "services/time_control/sources/time_control_system.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using oxa::platform::ClockOverride;
using oxa::platform::filetime_t;
using wz::services::time_control_internal::TimeControlSystem;
using wz::services::time_control_internal::TimeControlSystemNative;

constexpr std::uint64_t TicksPerMillisecond = 10'000;
constexpr std::uint64_t OneHourInTicks = std::uint64_t{3600} * 1000 * TicksPerMillisecond;
// 2021-03-04 05:06:07 UTC.
constexpr filetime_t SomeMoment = 132'593'079'670'000'000;

// The wall clock and the uptime, moved by the test alone.
class SystemSources : public ::testing::Test
{
protected:
    filetime_t m_clock = SomeMoment;
    std::uint64_t m_uptimeMilliseconds = 86'400'000;
    // Declared after the values its lambdas read, so it is removed before they are destroyed.
    ClockOverride m_override{[this] { return m_clock; }, [this] { return m_uptimeMilliseconds; }};
};

std::uint64_t TimeOf(wz::services::time_control_internal::ITimeControl& source)
{
    std::uint64_t time = 0;
    EXPECT_TRUE(source.GetTime(time));
    return time;
}

TEST_F(SystemSources, SystemSourceIgnoresTheClockSetAheadAfterConstruction)
{
    TimeControlSystem source;
    m_clock += OneHourInTicks;

    EXPECT_EQ(TimeOf(source), SomeMoment);
}

TEST_F(SystemSources, SystemSourceCountsTheUptimeFromItsStart)
{
    TimeControlSystem source;
    m_clock -= OneHourInTicks;
    m_uptimeMilliseconds += 1'500;

    // 1,500 ms of uptime are 15,000,000 ticks; the hour taken off the clock must not show.
    EXPECT_EQ(TimeOf(source), SomeMoment + 1'500 * TicksPerMillisecond);
}

TEST_F(SystemSources, NativeSourceFollowsTheClock)
{
    TimeControlSystemNative source;
    EXPECT_EQ(TimeOf(source), SomeMoment);

    m_clock += OneHourInTicks;
    m_uptimeMilliseconds += 1'500;
    EXPECT_EQ(TimeOf(source), SomeMoment + OneHourInTicks);
}

} // namespace
