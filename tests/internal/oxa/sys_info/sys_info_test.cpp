/*
 * Checks the uptime's unit and the packed Windows version word, replacing the clock and the
 * version source by overrides that last for a scope.
 */
#include "internal/oxa/sys_info/sys_info.h"
#include "internal/platform/clock.h"
#include "internal/platform/os_version.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(GetUptime, CountsInHundredsOfNanoseconds)
{
    const oxa::platform::ClockOverride clock({}, [] { return std::uint64_t{30'500}; });
    std::uint64_t uptime = 0;
    ASSERT_EQ(oxa::sys_info::GetUptime(uptime), oxa::result::Ok);
    // The clock gives 30,500 milliseconds, and a millisecond has 10,000 units of 100 ns:
    // 305,000,000.
    EXPECT_EQ(uptime, 305'000'000U);
}

TEST(GetUptime, ReadsTheSystemsClockWhenNotReplaced)
{
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    ASSERT_EQ(oxa::sys_info::GetUptime(first), oxa::result::Ok);
    ASSERT_EQ(oxa::sys_info::GetUptime(second), oxa::result::Ok);
    EXPECT_GT(first, 0U);
    EXPECT_GE(second, first);
    EXPECT_EQ(first % 10'000, 0U);
}

// The word is read once per process, so this is the only test that asks for it.
TEST(GetWindowsVersionWord, IsMajorAndMinorReadOnceAndKept)
{
    {
        const oxa::platform::OsVersionOverride version([] { return oxa::platform::OsVersion{6, 2, 9200, "Windows"}; });
        // Major 6 goes in the upper 16 bits and minor 2 in the lower.
        EXPECT_EQ(oxa::sys_info::GetWindowsVersionWord(), 0x60002U);
    }
    const oxa::platform::OsVersionOverride later([] { return oxa::platform::OsVersion{10, 0, 19045, "Windows"}; });
    // Reading again would give 0xA0000 for 10.0.
    EXPECT_EQ(oxa::sys_info::GetWindowsVersionWord(), 0x60002U);
}

} // namespace
