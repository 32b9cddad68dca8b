/*
 * Checks the calendar arithmetic on tick counts, the time zone rules and the conversions between
 * UTC and the local clock. At() builds most moments from calendar fields, and the tests compare
 * ticks, fields or the daylight flag. Most zone tests install a TimeZoneOverride, so their results
 * do not depend on the machine; the last one goes through the system's own zone data. Months count
 * from one in SystemTime but from zero in GetMonth, DaysInMonth and FromLocalTime. PrintTo
 * functions make failures readable.
 */
#include "internal/oxa/datetime/date_time.h"
#include "internal/platform/time_zone.h"
#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// GoogleTest finds printers by argument-dependent lookup, which does not look into an unnamed
// namespace; so these are static in the namespace of their types.
// NOLINTBEGIN(misc-use-anonymous-namespace)
namespace oxa::datetime {

static void PrintTo(const SystemTime& fields, std::ostream* out)
{
    *out << fields.year << '-' << fields.month << '-' << fields.day << ' ' << fields.hour << ':' << fields.minute << ':'
         << fields.second << '.' << fields.milliseconds << " weekday " << fields.dayOfWeek;
}

static void PrintTo(const DateTime& time, std::ostream* out)
{
    *out << time.ticks << " ticks";
}

} // namespace oxa::datetime
// NOLINTEND(misc-use-anonymous-namespace)

namespace {

using oxa::datetime::DateTime;
using oxa::datetime::SystemTime;
using oxa::datetime::TimeSystemError;
using oxa::platform::TimeZoneRule;

// Ticks of 100 ns from 1601-01-01 to 1970-01-01: 134,774 days of 86,400 seconds, times 10,000,000.
constexpr std::uint64_t UnixEpoch = 116'444'736'000'000'000;
constexpr std::uint64_t LargestFileTime = 0x7FFFFFFFFFFFFFFF;

// Takes the month from one and passes 0 as the weekday, which the conversion ignores. Fields out
// of range make it throw TimeSystemError, and the refusal tests rely on that.
DateTime At(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour = 0,
            std::uint16_t minute = 0, std::uint16_t second = 0, std::uint16_t milliseconds = 0)
{
    DateTime time;
    oxa::datetime::SystemTimeToFileTime({year, month, 0, day, hour, minute, second, milliseconds}, time);
    return time;
}

// Narrows unit by unit, which is right for ASCII only; the descriptions compared here are ASCII.
std::string Utf8(const oxa::string16_t& text)
{
    return {text.begin(), text.end()};
}

// January is month 1 in the fields given to At() but 0 from GetMonth.
TEST(CalendarFields, AreTheUtcFieldsAndTheMonthCountsFromZero)
{
    const auto time = At(2020, 1, 15, 23, 45, 30, 250);
    EXPECT_EQ(oxa::datetime::GetYear(time), 2020);
    EXPECT_EQ(oxa::datetime::GetMonth(time), 0);
    EXPECT_EQ(oxa::datetime::GetDay(time), 15);
    EXPECT_EQ(oxa::datetime::GetHour(time), 23);
    EXPECT_EQ(oxa::datetime::GetMinute(time), 45);
    EXPECT_EQ(oxa::datetime::GetSecond(time), 30);
}

struct KnownMoment
{
    std::uint64_t ticks;
    SystemTime fields;
};

void PrintTo(const KnownMoment& moment, std::ostream* out)
{
    *out << moment.ticks << " ticks as ";
    // Called unqualified so that the printer in oxa::datetime is found through the type of its
    // argument.
    PrintTo(moment.fields, out);
}

class KnownMoments : public testing::TestWithParam<KnownMoment>
{};

TEST_P(KnownMoments, ConvertBothWays)
{
    const auto& [ticks, expected] = GetParam();
    SystemTime fields;
    oxa::datetime::FileTimeToSystemTime(DateTime{ticks}, fields);
    EXPECT_EQ(fields, expected);

    DateTime time;
    // For the largest file time the last four digits, 5807, are less than a millisecond, so the
    // way back gives 9223372036854770000.
    oxa::datetime::SystemTimeToFileTime(expected, time);
    // The calendar keeps milliseconds only.
    EXPECT_EQ(time.ticks, ticks - ticks % 10'000);
}

// The third field is the weekday, counted from Sunday as 0: 1970-01-01 gives 4, a Thursday. It is
// checked on the way to fields and ignored on the way back.
INSTANTIATE_TEST_SUITE_P(DateTime, KnownMoments,
                         testing::Values(KnownMoment{0, {1601, 1, 1, 1, 0, 0, 0, 0}},
                                         KnownMoment{UnixEpoch, {1970, 1, 4, 1, 0, 0, 0, 0}},
                                         KnownMoment{125'963'012'967'890'000, {2000, 2, 2, 29, 12, 34, 56, 789}},
                                         KnownMoment{LargestFileTime, {30828, 9, 4, 14, 2, 48, 5, 477}}));

TEST(FileTimeToSystemTime, RefusesTicksBeyondTheLargestFileTime)
{
    // Eight different values, so a conversion that wrote even one field before throwing would be
    // noticed.
    SystemTime fields{1, 2, 3, 4, 5, 6, 7, 8};
    const auto before = fields;
    try {
        // One more than the largest signed 64-bit value. The description must show it as unsigned,
        // 9223372036854775808, and not as a negative number.
        oxa::datetime::FileTimeToSystemTime(DateTime{LargestFileTime + 1}, fields);
        FAIL() << "no exception";
    } catch (const oxa::SystemException& error) {
        EXPECT_STREQ(error.what(), "TimeSystemError");
        // Caught through the base class on purpose: callers that know only SystemException must
        // still get the code, the name and the text of the derived type.
        EXPECT_NE(dynamic_cast<const TimeSystemError*>(&error), nullptr);
        EXPECT_EQ(error.Code(), oxa::result::InvalidArgument);
        EXPECT_EQ(Utf8(error.Description()), "Cannot convert a file time to system time format: 9223372036854775808");
    }
    EXPECT_EQ(fields, before);
}

TEST(SystemTimeToFileTime, ShowsTheRefusedFieldsZeroFilled)
{
    try {
        // The result is dropped because the call must throw; FAIL on the next line reports it if
        // it does not.
        At(2021, 13, 1);
        FAIL() << "no exception";
    } catch (const TimeSystemError& error) {
        EXPECT_EQ(error.Code(), oxa::result::InvalidArgument);
        EXPECT_EQ(Utf8(error.Description()), "Cannot convert system time to file time: 2021-13-01 00:00:00.000");
    }
    try {
        // Shows the padding: the year to four digits, milliseconds to three, the rest to two. The
        // values are shown as given, even a 30th of February.
        At(987, 2, 30, 7, 8, 9, 12);
        FAIL() << "no exception";
    } catch (const TimeSystemError& error) {
        EXPECT_EQ(Utf8(error.Description()), "Cannot convert system time to file time: 0987-02-30 07:08:09.012");
    }
}

class RefusedFields : public testing::TestWithParam<SystemTime>
{};

TEST_P(RefusedFields, AreRefusedAndLeaveTheTime)
{
    // Any value other than 0 would do; it shows that a refused conversion writes nothing, not even
    // a zero.
    DateTime time{42};
    EXPECT_THROW(oxa::datetime::SystemTimeToFileTime(GetParam(), time), TimeSystemError);
    EXPECT_EQ(time.ticks, 42U);
}

// The first two rows lie one millisecond outside the range, before 1601-01-01 and after
// 30828-09-14 02:48:05.477. The others break one field at a time: 1900 is no leap year, and second
// 60 is refused, so leap seconds cannot be expressed.
INSTANTIATE_TEST_SUITE_P(
    DateTime, RefusedFields,
    testing::Values(SystemTime{1600, 12, 0, 31, 23, 59, 59, 999}, SystemTime{30828, 9, 0, 14, 2, 48, 5, 478},
                    SystemTime{30829, 1, 0, 1, 0, 0, 0, 0}, SystemTime{0xFFFF, 12, 0, 31, 0, 0, 0, 0},
                    SystemTime{2021, 0, 0, 1, 0, 0, 0, 0}, SystemTime{2021, 13, 0, 1, 0, 0, 0, 0},
                    SystemTime{2021, 1, 0, 0, 0, 0, 0, 0}, SystemTime{2021, 2, 0, 29, 0, 0, 0, 0},
                    SystemTime{1900, 2, 0, 29, 0, 0, 0, 0}, SystemTime{2021, 4, 0, 31, 0, 0, 0, 0},
                    SystemTime{2021, 1, 0, 1, 24, 0, 0, 0}, SystemTime{2021, 1, 0, 1, 0, 60, 0, 0},
                    SystemTime{2021, 1, 0, 1, 0, 0, 60, 0}, SystemTime{2021, 1, 0, 1, 0, 0, 0, 1000}));

TEST(SystemTimeToFileTime, AcceptsTheEdgesOfEachRangeAndIgnoresTheWeekday)
{
    EXPECT_EQ(At(1601, 1, 1).ticks, 0U);
    // Adding one day to 29 February must land on 1 March, so the leap day takes part in the tick
    // count.
    EXPECT_EQ(At(2000, 2, 29).ticks + oxa::datetime::TicksPerMinute * 60 * 24, At(2000, 3, 1).ticks);
    EXPECT_NO_THROW(At(30828, 9, 14, 2, 48, 5, 477));
    DateTime time;
    // 1970-01-01 was a Thursday, yet weekday 6 is accepted and does not move the result.
    oxa::datetime::SystemTimeToFileTime({1970, 1, 6, 1, 0, 0, 0, 0}, time);
    EXPECT_EQ(time.ticks, UnixEpoch);
}

TEST(Calendar, KnowsLeapYearsAndMonthLengths)
{
    struct Case
    {
        std::uint16_t month;
        std::uint16_t year;
        std::uint16_t days;
    };
    // Months count from zero here, so 1 is February. A month past 11 answers 0 days instead of
    // failing, which callers can use to tell that it is out of range.
    for (const auto& [month, year, days] : {Case{1, 2000, 29}, Case{1, 1900, 28}, Case{1, 2024, 29}, Case{1, 2021, 28},
                                            Case{0, 2021, 31}, Case{3, 2021, 30}, Case{6, 2021, 31}, Case{10, 2021, 30},
                                            Case{11, 2021, 31}, Case{12, 2021, 0}, Case{0xFFFF, 2021, 0}}) {
        EXPECT_EQ(oxa::datetime::DaysInMonth(month, year), days) << month << " of " << year;
    }
    EXPECT_TRUE(oxa::datetime::IsLeapYear(2000));
    EXPECT_TRUE(oxa::datetime::IsLeapYear(2024));
    EXPECT_FALSE(oxa::datetime::IsLeapYear(1900));
    EXPECT_FALSE(oxa::datetime::IsLeapYear(2021));
}

// One minute is 600,000,000 ticks of 100 ns. Subtract gives a signed difference, first argument
// minus second, and adding a negative amount goes back in time.
TEST(Arithmetic, AddsAndSubtractsTicks)
{
    const auto start = At(2021, 12, 31, 23, 59);
    const auto later = start + oxa::datetime::TicksPerMinute;
    EXPECT_EQ(oxa::datetime::GetYear(later), 2022);
    EXPECT_EQ(oxa::datetime::Subtract(later, start), 600'000'000);
    EXPECT_EQ(oxa::datetime::Subtract(start, later), -600'000'000);
    EXPECT_EQ(later + -oxa::datetime::TicksPerMinute, start);
}

// Central European time: UTC+1, daylight UTC+2 from the last Sunday of March 02:00 to the last
// Sunday of October 03:00, local time.
TimeZoneRule CentralEurope()
{
    TimeZoneRule rule;
    // The bias is in minutes and is what must be added to local time to get UTC, so zones east of
    // Greenwich are negative. The daylight bias comes on top: -60 + -60 = -120 is UTC+2.
    rule.bias = -60;
    // Order of the values: month from one, weekday with Sunday as 0, which such weekday of the
    // month, then the time. A 5 means the last one, even in a month that has only four.
    rule.standardDate = {10, 0, 5, 3, 0, 0, 0};
    rule.daylightBias = -60;
    rule.daylightDate = {3, 0, 5, 2, 0, 0, 0};
    return rule;
}

// Eastern North America: UTC-5, daylight from the second Sunday of March to the first Sunday of
// November, both at 02:00 local time.
TimeZoneRule EasternNorthAmerica()
{
    TimeZoneRule rule;
    rule.bias = 300;
    rule.standardDate = {11, 0, 1, 2, 0, 0, 0};
    // 300 - 60 = 240 minutes, so daylight time is UTC-4.
    rule.daylightBias = -60;
    rule.daylightDate = {3, 0, 2, 2, 0, 0, 0};
    return rule;
}

// Eastern Australia: UTC+10, daylight from the first Sunday of October 02:00 to the first Sunday
// of April 03:00, so over the new year.
TimeZoneRule EasternAustralia()
{
    TimeZoneRule rule;
    rule.bias = -600;
    // Standard time starts in April, before daylight time starts in October. Within one calendar
    // year, daylight time therefore covers both ends, and standard time is the stretch between the
    // two dates.
    rule.standardDate = {4, 0, 1, 3, 0, 0, 0};
    rule.daylightBias = -60;
    rule.daylightDate = {10, 0, 1, 2, 0, 0, 0};
    return rule;
}

oxa::platform::TimeZoneOverride Zone(const TimeZoneRule& zone)
{
    // The rule is captured by value because callers pass temporaries, which are gone before the
    // override is first asked. The year is ignored: every year gets the same rule.
    return oxa::platform::TimeZoneOverride([zone](std::uint16_t, TimeZoneRule& rule) {
        rule = zone;
        return oxa::result::Ok;
    });
}

struct LocalCase
{
    TimeZoneRule (*zone)();
    DateTime utc;
    SystemTime local;
    bool daylight;
};

void PrintTo(const LocalCase& localCase, std::ostream* out)
{
    *out << "UTC ";
    PrintTo(localCase.utc, out);
    *out << " to ";
    PrintTo(localCase.local, out);
}

class UtcToLocal : public testing::TestWithParam<LocalCase>
{};

TEST_P(UtcToLocal, AppliesTheRuleOfTheYear)
{
    const auto& [zone, utc, expected, expectDaylight] = GetParam();
    const auto zoneOverride = Zone(zone());
    SystemTime local;
    // Starts as the opposite of what is expected, so the call has to write it. It also shows that
    // UtcToLocal takes no request from the incoming flag, unlike GetTimeZoneBias.
    bool daylight = !expectDaylight;
    oxa::datetime::UtcToLocal(utc, local, daylight);
    EXPECT_EQ(local, expected);
    EXPECT_EQ(daylight, expectDaylight);
    EXPECT_EQ(oxa::datetime::GetLocalHour(utc), expected.hour);
    EXPECT_EQ(oxa::datetime::GetLocalMinute(utc), expected.minute);
    EXPECT_EQ(oxa::datetime::GetLocalSecond(utc), expected.second);
}

// Most rows stand in pairs around a change. In Central Europe 2021-03-28 01:00 UTC would be 02:00
// but reads 03:00. On 2021-10-31 00:59:59.999 UTC reads 02:59:59.999 and 01:00 UTC reads 02:00
// again, so the hour from 02:00 occurs twice and only the flag tells the two apart. In Australia
// 16:00 UTC already falls on the next local day.
INSTANTIATE_TEST_SUITE_P(
    DateTime, UtcToLocal,
    testing::Values(LocalCase{CentralEurope, At(2021, 7, 1, 12), {2021, 7, 4, 1, 14, 0, 0, 0}, true},
                    LocalCase{CentralEurope, At(2021, 1, 1, 12), {2021, 1, 5, 1, 13, 0, 0, 0}, false},
                    // 2021-03-28 and 2021-10-31 are the last Sundays; both clocks change at 01:00 UTC.
                    LocalCase{CentralEurope, At(2021, 3, 28, 0, 59, 59, 999), {2021, 3, 0, 28, 1, 59, 59, 999}, false},
                    LocalCase{CentralEurope, At(2021, 3, 28, 1), {2021, 3, 0, 28, 3, 0, 0, 0}, true},
                    LocalCase{CentralEurope, At(2021, 10, 31, 0, 59, 59, 999), {2021, 10, 0, 31, 2, 59, 59, 999}, true},
                    LocalCase{CentralEurope, At(2021, 10, 31, 1), {2021, 10, 0, 31, 2, 0, 0, 0}, false},
                    // 2021-03-14 is the second Sunday of March, 2021-11-07 the first of November.
                    LocalCase{EasternNorthAmerica, At(2021, 3, 14, 6, 59, 59), {2021, 3, 0, 14, 1, 59, 59, 0}, false},
                    LocalCase{EasternNorthAmerica, At(2021, 3, 14, 7), {2021, 3, 0, 14, 3, 0, 0, 0}, true},
                    LocalCase{EasternNorthAmerica, At(2021, 11, 7, 5, 59, 59), {2021, 11, 0, 7, 1, 59, 59, 0}, true},
                    LocalCase{EasternNorthAmerica, At(2021, 11, 7, 6), {2021, 11, 0, 7, 1, 0, 0, 0}, false},
                    LocalCase{EasternAustralia, At(2021, 1, 15, 1), {2021, 1, 5, 15, 12, 0, 0, 0}, true},
                    LocalCase{EasternAustralia, At(2021, 7, 15, 1), {2021, 7, 4, 15, 11, 0, 0, 0}, false},
                    // 2021-04-04 03:00 daylight time and 2021-10-03 02:00 standard time, both local.
                    LocalCase{EasternAustralia, At(2021, 4, 3, 16), {2021, 4, 0, 4, 2, 0, 0, 0}, false},
                    LocalCase{EasternAustralia, At(2021, 4, 3, 15, 59, 59), {2021, 4, 0, 4, 2, 59, 59, 0}, true},
                    LocalCase{EasternAustralia, At(2021, 10, 2, 16), {2021, 10, 0, 3, 3, 0, 0, 0}, true}));

TEST(GetTimeZoneBias, WithTheFlagClearGivesTheBiasAlone)
{
    const auto zoneOverride = Zone(CentralEurope());
    // The flag works both ways: clear on entry, it asks for the plain bias even in July; set, it
    // asks for daylight time to be considered and comes back telling whether it applied.
    bool daylight = false;
    EXPECT_EQ(oxa::datetime::GetTimeZoneBias(At(2021, 7, 1, 12), 2021, true, daylight), -60);
    EXPECT_FALSE(daylight);
    daylight = true;
    EXPECT_EQ(oxa::datetime::GetTimeZoneBias(At(2021, 7, 1, 12), 2021, true, daylight), -120);
    EXPECT_TRUE(daylight);
}

TEST(GetTimeZoneBias, WithoutDaylightRulesGivesTheBiasAndClearsTheFlag)
{
    // No transition dates are set, so neither extra bias is added: the result is -330, not -345 or
    // -390.
    TimeZoneRule zone;
    zone.bias = -330;
    zone.standardBias = -15;
    zone.daylightBias = -60;
    const auto zoneOverride = Zone(zone);
    bool daylight = true;
    EXPECT_EQ(oxa::datetime::GetTimeZoneBias(At(2021, 7, 1, 12), 2021, true, daylight), -330);
    EXPECT_FALSE(daylight);
}

TEST(GetTimeZoneBias, AnUnreadableRuleThrowsAndClearsTheFlag)
{
    const oxa::platform::TimeZoneOverride zoneOverride(
        [](std::uint16_t, TimeZoneRule&) { return oxa::result::UnspecifiedPlatformError; });
    // Set on entry, so that the check after the throw proves it was cleared before the exception
    // left.
    bool daylight = true;
    try {
        oxa::datetime::GetTimeZoneBias(At(2021, 7, 1, 12), 2021, true, daylight);
        FAIL() << "no exception";
    } catch (const TimeSystemError& error) {
        // The code of the failed reading is passed on unchanged; GetLocalHour below fails the same
        // way instead of assuming UTC.
        EXPECT_EQ(error.Code(), oxa::result::UnspecifiedPlatformError);
        EXPECT_EQ(Utf8(error.Description()), "Cannot get timezone information");
    }
    EXPECT_FALSE(daylight);
    EXPECT_THROW(oxa::datetime::GetLocalHour(At(2021, 7, 1, 12)), TimeSystemError);
}

TEST(GetTimeZoneBias, AskedForTheRuleOfTheGivenYear)
{
    // Empty until the rule is requested, so a result worked out without asking for it would be
    // noticed.
    std::optional<std::uint16_t> asked;
    const oxa::platform::TimeZoneOverride zoneOverride([&asked](std::uint16_t year, TimeZoneRule& rule) {
        asked = year;
        rule = CentralEurope();
        return oxa::result::Ok;
    });
    bool daylight = true;
    // The year passed in decides which rule is fetched, even though the moment itself lies in
    // 2021. GetLocalHour is given no year and takes it from the moment.
    oxa::datetime::GetTimeZoneBias(At(2021, 7, 1, 12), 1999, true, daylight);
    EXPECT_EQ(asked, 1999);
    oxa::datetime::GetLocalHour(At(2023, 7, 1, 12));
    EXPECT_EQ(asked, 2023);
}

TEST(FromLocalTime, IsTheMomentOfTheLocalClock)
{
    const auto zoneOverride = Zone(CentralEurope());
    // In July 14:00 local is 12:00 UTC. The last argument counts units of ten ticks, that is
    // microseconds, so 5 adds 50 ticks.
    EXPECT_EQ(oxa::datetime::FromLocalTime(2021, 6, 1, 14, 0, 0, 0, 5), At(2021, 7, 1, 12) + 50);
    EXPECT_EQ(oxa::datetime::FromLocalTime(2021, 0, 1, 13, 0, 0, 250, 0), At(2021, 1, 1, 12, 0, 0, 250));
    // With months from zero, 12 would be a thirteenth month; it is refused like any other bad
    // field.
    EXPECT_THROW(oxa::datetime::FromLocalTime(2021, 12, 1, 0, 0, 0, 0, 0), TimeSystemError);
}

TEST(FromLocalTime, ReadsTheTransitionsOnTheLocalClock)
{
    // Local times are compared with the transitions as the rule states them, unshifted: daylight
    // time begins at 02:00 local and ends at 03:00 local, so the hour before each keeps the old bias.
    struct Case
    {
        SystemTime local;
        DateTime utc;
        bool daylight;
    };
    const auto zoneOverride = Zone(CentralEurope());
    // On 2021-10-31 local 02:59:59.999 comes before the stated end at 03:00 and is read as
    // daylight time, giving 00:59:59.999 UTC. One millisecond later the bias is -60 and the result
    // is 02:00 UTC. An hour that the clock shows twice is thus read as its first occurrence.
    for (const auto& [local, utc, expectDaylight] :
         {Case{{2021, 3, 0, 28, 1, 30, 0, 0}, At(2021, 3, 28, 0, 30), false},
          Case{{2021, 3, 0, 28, 3, 30, 0, 0}, At(2021, 3, 28, 1, 30), true},
          Case{{2021, 10, 0, 31, 2, 59, 59, 999}, At(2021, 10, 31, 0, 59, 59, 999), true},
          Case{{2021, 10, 0, 31, 3, 0, 0, 0}, At(2021, 10, 31, 2), false}}) {
        SCOPED_TRACE(testing::PrintToString(local));
        // FromLocalTime counts months from zero and the fields from one. The subtraction is done
        // in int, hence the cast back.
        EXPECT_EQ(oxa::datetime::FromLocalTime(local.year, static_cast<std::uint16_t>(local.month - 1), local.day,
                                               local.hour, local.minute, local.second, local.milliseconds, 0),
                  utc);
        // Set on entry so that daylight time is considered at all. The false passed below says
        // that the ticks are a reading of the local clock, so At() only packs the local fields
        // here and the result is no UTC moment.
        bool daylight = true;
        EXPECT_EQ(oxa::datetime::GetTimeZoneBias(At(local.year, local.month, local.day, local.hour, local.minute,
                                                    local.second, local.milliseconds),
                                                 2021, false, daylight),
                  expectDaylight ? -120 : -60);
        EXPECT_EQ(daylight, expectDaylight);
    }
}

TEST(UtcToLocal, FollowsTheSystemRuleOfTheProcessZone)
{
    // In this POSIX form the sign is reversed, so CET-1 lies one hour east of UTC. M3.5.0 is the
    // last Sunday of March, at 02:00 when no time is given, and /3 moves the October change to
    // 03:00. The rule equals CentralEurope(), but it is read without an override.
    const wz::test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    SystemTime local;
    bool daylight = false;
    oxa::datetime::UtcToLocal(At(2021, 7, 1, 12), local, daylight);
    EXPECT_EQ(local.hour, 14);
    EXPECT_TRUE(daylight);
    oxa::datetime::UtcToLocal(At(2021, 1, 1, 12), local, daylight);
    EXPECT_EQ(local.hour, 13);
    EXPECT_FALSE(daylight);
}

} // namespace
