#include "internal/platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using oxa::platform::ClockOverride;
using oxa::platform::filetime_t;
using oxa::platform::SystemTime;
using oxa::platform::UptimeMilliseconds;

constexpr std::int64_t TicksPerSecond = 10'000'000;

std::uint64_t Uptime()
{
    std::uint64_t milliseconds = 0;
    EXPECT_EQ(UptimeMilliseconds(milliseconds), oxa::result::Ok);
    return milliseconds;
}

std::int64_t UnixSecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(SystemTime, CountsTicksFrom1601InUtc)
{
    using namespace std::chrono;
    constexpr auto UnixEpochInSeconds =
        duration_cast<seconds>(sys_days{year{1970} / 1 / 1} - sys_days{year{1601} / 1 / 1}).count();

    const auto before = UnixSecondsNow();
    const auto ticks = static_cast<std::int64_t>(SystemTime());
    const auto after = UnixSecondsNow();

    const auto unixSeconds = ticks / TicksPerSecond - UnixEpochInSeconds;
    EXPECT_GE(unixSeconds, before);
    EXPECT_LE(unixSeconds, after);
}

TEST(Uptime, IsPlausibleAndNeverGoesBack)
{
    constexpr std::uint64_t TenYears = std::uint64_t{10} * 366 * 24 * 60 * 60 * 1000;
    const auto first = Uptime();
    const auto second = Uptime();
    EXPECT_GT(first, 0U);
    EXPECT_LT(first, TenYears);
    EXPECT_GE(second, first);
}

TEST(ClockOverride, ReplacesBothUntilDestroyed)
{
    const auto realTime = SystemTime();
    const auto realUptime = Uptime();
    {
        const ClockOverride clock([] { return filetime_t{42}; }, [] { return std::uint64_t{1}; });
        EXPECT_EQ(SystemTime(), 42U);
        EXPECT_EQ(Uptime(), 1U);
    }
    EXPECT_GE(SystemTime(), realTime);
    EXPECT_GE(Uptime(), realUptime);
}

TEST(ClockOverride, LeavesAnEmptyFunctionsPartToTheSystem)
{
    const auto realTime = SystemTime();
    {
        const ClockOverride uptimeOnly({}, [] { return std::uint64_t{30'500}; });
        EXPECT_GE(SystemTime(), realTime);
        EXPECT_EQ(Uptime(), 30'500U);
    }
    const auto realUptime = Uptime();
    {
        const ClockOverride timeOnly([] { return filetime_t{7}; }, {});
        EXPECT_EQ(SystemTime(), 7U);
        EXPECT_GE(Uptime(), realUptime);
    }
}

} // namespace
