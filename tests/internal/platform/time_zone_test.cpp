#include "internal/platform/time_zone.h"
#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using oxa::platform::TimeZoneOverride;
using oxa::platform::TimeZoneRule;
using oxa::platform::TimeZoneRuleForYear;
using oxa::platform::TransitionDate;
using wz::test::ScopedTimeZone;

constexpr std::uint16_t Sunday = 0;
constexpr std::uint16_t Tuesday = 2;
constexpr std::uint16_t Saturday = 6;
constexpr std::uint16_t Last = 5;

struct ZoneCase
{
    const char* zone;
    std::uint16_t year;
    std::int32_t bias;
    std::int32_t daylightBias;
    TransitionDate daylightDate;
    TransitionDate standardDate;
    // A name in the system's zone database rather than a rule of its own.
    bool fromDatabase = false;
};

void PrintTo(const ZoneCase& zone, std::ostream* out)
{
    *out << zone.zone << " in " << zone.year;
}

std::string Describe(const TransitionDate& date)
{
    std::ostringstream text;
    text << "month " << date.month << ", day of week " << date.dayOfWeek << ", occurrence " << date.occurrence << ", "
         << date.hour << ":" << date.minute << ":" << date.second << "." << date.milliseconds;
    return text.str();
}

class LocalZoneRule : public testing::TestWithParam<ZoneCase>
{};

TEST_P(LocalZoneRule, GivesTheTransitionsOnTheClockInForceBeforeThem)
{
    const auto& expected = GetParam();
    if (expected.fromDatabase &&
        !std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / expected.zone)) {
        GTEST_SKIP() << "the system has no zone " << expected.zone;
    }
    const ScopedTimeZone zone(expected.zone);

    TimeZoneRule rule;
    ASSERT_EQ(TimeZoneRuleForYear(expected.year, rule), oxa::result::Ok);
    EXPECT_EQ(rule.bias, expected.bias);
    EXPECT_EQ(rule.standardBias, 0);
    EXPECT_EQ(rule.daylightBias, expected.daylightBias);
    EXPECT_EQ(Describe(rule.daylightDate), Describe(expected.daylightDate));
    EXPECT_EQ(Describe(rule.standardDate), Describe(expected.standardDate));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalZoneRule,
    testing::Values(
        ZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", 2021, -60, -60, {3, Sunday, Last, 2}, {10, Sunday, Last, 3}},
        // 2020-10-25 opens the month's last week.
        ZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", 2020, -60, -60, {3, Sunday, Last, 2}, {10, Sunday, Last, 3}},
        // 2024-03-31 is the month's last day and a Sunday.
        ZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", 2024, -60, -60, {3, Sunday, Last, 2}, {10, Sunday, Last, 3}},
        ZoneCase{"EST5EDT,M3.2.0,M11.1.0", 2021, 300, -60, {3, Sunday, 2, 2}, {11, Sunday, 1, 2}},
        // Southern: daylight time spans the new year.
        ZoneCase{"AEST-10AEDT,M10.1.0,M4.1.0/3", 2021, -600, -60, {10, Sunday, 1, 2}, {4, Sunday, 1, 3}},
        // Half an hour of daylight saving on a half-hour zone.
        ZoneCase{"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 2021, -630, -30, {10, Sunday, 1, 2}, {4, Sunday, 1, 2}},
        // "Last Sunday at -1:00" is the Saturday before, at 23:00.
        ZoneCase{"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 2024, 120, -60, {3, Saturday, Last, 23}, {10, Sunday, Last, 0}},
        ZoneCase{"UTC0", 2021, 0, 0, {}, {}}, ZoneCase{"IST-5:30", 2021, -330, 0, {}, {}},
        // Daylight saving ended in February and never came back.
        ZoneCase{"America/Sao_Paulo", 2019, 180, -60, {1, Tuesday, 1, 0}, {2, Sunday, 3, 0}, true},
        ZoneCase{"America/Sao_Paulo", 2020, 180, 0, {}, {}, true},
        // Daylight saving began in November after years without it.
        ZoneCase{
            "America/Sao_Paulo", 1985, 180, -60, {11, Saturday, 1, 0}, {12, Tuesday, Last, 23, 59, 59, 999}, true}));

TEST(TimeZoneRuleForYear, RefusesAYearBeyondTheCalendar)
{
    TimeZoneRule rule;
    rule.bias = 1;
    EXPECT_EQ(TimeZoneRuleForYear(32767, rule), oxa::result::InvalidArgument);
    EXPECT_EQ(rule.bias, 1);
}

TEST(TimeZoneOverride, ReplacesTheRuleUntilDestroyed)
{
    TimeZoneRule system;
    ASSERT_EQ(TimeZoneRuleForYear(2021, system), oxa::result::Ok);
    {
        const TimeZoneOverride replaced([](std::uint16_t year, TimeZoneRule& rule) {
            rule = {};
            // The year in minutes, more than a day: no zone has it.
            rule.bias = year;
            return year == 1999 ? oxa::result::NotFound : oxa::result::Ok;
        });
        TimeZoneRule rule;
        EXPECT_EQ(TimeZoneRuleForYear(2021, rule), oxa::result::Ok);
        EXPECT_EQ(rule.bias, 2021);
        EXPECT_EQ(TimeZoneRuleForYear(1999, rule), oxa::result::NotFound);
    }
    TimeZoneRule rule;
    EXPECT_EQ(TimeZoneRuleForYear(2021, rule), oxa::result::Ok);
    EXPECT_EQ(rule.bias, system.bias);
    EXPECT_EQ(rule.daylightBias, system.daylightBias);
    EXPECT_EQ(Describe(rule.daylightDate), Describe(system.daylightDate));
    EXPECT_EQ(Describe(rule.standardDate), Describe(system.standardDate));
}

} // namespace
