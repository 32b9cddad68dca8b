/*
 * Turns tick counts into calendar fields and back, and moves moments between UTC and local time.
 * FileTimeToSystemTime and SystemTimeToFileTime do the calendar work and the range checks, so the
 * getters and the time-zone code, which go through them, pass on their exceptions. UtcToLocal and
 * FromLocalTime take the offset from GetTimeZoneBias, which places the year's two transitions and
 * compares the moment with them. Months count from 1 in SystemTime and the zone rules but from 0
 * in GetMonth, FromLocalTime and DaysInMonth, so each crossing adds or subtracts 1.
 */
#include "internal/oxa/datetime/date_time.h"

#include "internal/oxa/format.h"
#include "internal/platform/time_zone.h"

#include <array>
#include <chrono>

namespace oxa::datetime {
namespace {

using std::chrono::sys_days;

constexpr duration_t TicksPerMicrosecond = 10;
constexpr duration_t TicksPerHour = 60 * TicksPerMinute;
constexpr duration_t TicksPerDay = 24 * TicksPerHour;
constexpr std::uint16_t FirstYear = 1601;
// The year of the largest file time; beyond it the tick count decides.
constexpr std::uint16_t LastYear = 30828;
constexpr std::uint16_t MonthsPerYear = 12;
// Counts from 0, as the index into DaysPerMonth does.
constexpr std::uint16_t February = 1;
constexpr std::uint16_t LastHour = 23;
constexpr std::uint16_t LastMinute = 59;
constexpr std::uint16_t LastSecond = 59;
constexpr std::uint16_t LastMillisecond = 999;
constexpr int DaysPerWeek = 7;
// An occurrence of 5 or more names the last such weekday of the month.
constexpr std::uint16_t LastOccurrence = 5;
constexpr std::array<std::uint16_t, MonthsPerYear> DaysPerMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr sys_days FileTimeEpoch{std::chrono::year{FirstYear} / 1 / 1};

[[noreturn]] void ThrowFieldsRefused(const SystemTime& fields)
{
    string16_t message;
    wz::helpers::format::FormatWriter writer(message);
    const auto field = [&writer](std::uint16_t value, std::uint32_t width) -> auto& {
        writer.Next().width = width;
        writer.Next().fill = U'0';
        return writer << value;
    };
    writer << "Cannot convert system time to file time: ";
    field(fields.year, 4) << "-";
    field(fields.month, 2) << "-";
    field(fields.day, 2) << " ";
    field(fields.hour, 2) << ":";
    field(fields.minute, 2) << ":";
    field(fields.second, 2) << ".";
    field(fields.milliseconds, 3);
    throw TimeSystemError(result::InvalidArgument, std::move(message));
}

[[noreturn]] void ThrowTicksRefused(DateTime time)
{
    string16_t message(u"Cannot convert a file time to system time format: ");
    format::detail::WriteUnsignedArgument(format::detail::FormatSpec<string16_t>{&message}, time.ticks);
    throw TimeSystemError(result::InvalidArgument, std::move(message));
}

// Passing is not enough for a conversion: the last months of 30828 pass here and are refused by
// the tick check in SystemTimeToFileTime. 29 February 1900 fails, as DaysInMonth(1, 1900) is 28.
bool FieldsValid(const SystemTime& fields) noexcept
{
    return fields.year >= FirstYear && fields.year <= LastYear && fields.month >= 1 && fields.month <= MonthsPerYear &&
           fields.day >= 1 && fields.day <= DaysInMonth(static_cast<std::uint16_t>(fields.month - 1), fields.year) &&
           fields.hour <= LastHour && fields.minute <= LastMinute && fields.second <= LastSecond &&
           fields.milliseconds <= LastMillisecond;
}

SystemTime FieldsOf(DateTime time)
{
    SystemTime fields;
    FileTimeToSystemTime(time, fields);
    return fields;
}

DateTime FileTimeOf(const SystemTime& fields)
{
    DateTime time;
    SystemTimeToFileTime(fields, time);
    return time;
}

// 0 = Sunday.
int WeekdayOf(const SystemTime& fields)
{
    // Worked out from the date; `fields.dayOfWeek` is not read. Day 0, 1601-01-01, gives 1, a
    // Monday.
    const auto days = static_cast<std::int64_t>(FileTimeOf(fields).ticks / TicksPerDay);
    return static_cast<int>(std::chrono::weekday{FileTimeEpoch + std::chrono::days{days}}.c_encoding());
}

int DaysForward(int fromWeekday, int toWeekday) noexcept
{
    // The remainder of a negative number is negative in C++, hence the added week: from Friday (5)
    // to Sunday (0), -5 becomes 2. Equal weekdays give 0.
    return ((toWeekday - fromWeekday) % DaysPerWeek + DaysPerWeek) % DaysPerWeek;
}

// The moment of a yearly transition, on the local clock that the rule is read in.
DateTime TransitionOf(const platform::TransitionDate& rule, std::uint16_t year)
{
    // Day 1 is a starting value that both branches replace. `rule.month` must be 1 to 12, or the
    // conversions below throw.
    SystemTime fields{year, rule.month, 0, 1, rule.hour, rule.minute, rule.second, rule.milliseconds};
    const int wanted = rule.dayOfWeek;
    if (rule.occurrence >= LastOccurrence) {
        fields.day = DaysInMonth(static_cast<std::uint16_t>(rule.month - 1), year);
        // Steps back from the last day of the month. For the last Sunday of October 2023, the 31st
        // is a Tuesday, two days after a Sunday, which gives the 29th.
        fields.day = static_cast<std::uint16_t>(fields.day - DaysForward(wanted, WeekdayOf(fields)));
    } else {
        const int weekdayOfFirst = WeekdayOf(fields);
        // For the second Sunday of March 2024, the 1st is a Friday, so the day is 1 + 7 + 2 = 10.
        fields.day =
            static_cast<std::uint16_t>(1 + (rule.occurrence - 1) * DaysPerWeek + DaysForward(weekdayOfFirst, wanted));
    }
    return FileTimeOf(fields);
}

duration_t Minutes(std::int64_t minutes) noexcept
{
    return minutes * TicksPerMinute;
}

} // namespace

TimeSystemError::TimeSystemError(result_t code, string16_t description, std::source_location where)
    : ExceptionBase(code, std::move(description), where)
{}

// A fixed name; the description goes to ExceptionBase.
const char* TimeSystemError::what() const noexcept
{
    return "TimeSystemError";
}

DateTime operator+(DateTime time, duration_t duration) noexcept
{
    // A negative duration works through the wrap: adding -1 adds 2^64 - 1, which takes one tick
    // away.
    return DateTime{time.ticks + static_cast<std::uint64_t>(duration)};
}

duration_t Subtract(DateTime minuend, DateTime subtrahend) noexcept
{
    // The wrapped difference is read back as signed, so 5 - 8 gives -3.
    return static_cast<duration_t>(minuend.ticks - subtrahend.ticks);
}

std::uint16_t GetYear(DateTime time)
{
    return FieldsOf(time).year;
}

std::uint16_t GetMonth(DateTime time)
{
    return static_cast<std::uint16_t>(FieldsOf(time).month - 1);
}

std::uint16_t GetDay(DateTime time)
{
    return FieldsOf(time).day;
}

std::uint16_t GetHour(DateTime time)
{
    return FieldsOf(time).hour;
}

std::uint16_t GetMinute(DateTime time)
{
    return FieldsOf(time).minute;
}

std::uint16_t GetSecond(DateTime time)
{
    return FieldsOf(time).second;
}

std::uint16_t GetLocalHour(DateTime time)
{
    SystemTime local;
    bool daylight = false;
    // UtcToLocal sets `daylight` itself, so the value it starts with here has no effect.
    UtcToLocal(time, local, daylight);
    return local.hour;
}

std::uint16_t GetLocalMinute(DateTime time)
{
    SystemTime local;
    bool daylight = false;
    UtcToLocal(time, local, daylight);
    return local.minute;
}

std::uint16_t GetLocalSecond(DateTime time)
{
    SystemTime local;
    bool daylight = false;
    UtcToLocal(time, local, daylight);
    return local.second;
}

void FileTimeToSystemTime(DateTime time, SystemTime& fields)
{
    // Tested before the first write, which keeps `fields` unchanged on a refusal.
    if (time.ticks > MaxFileTime) {
        ThrowTicksRefused(time);
    }
    const auto days = static_cast<std::int64_t>(time.ticks / TicksPerDay);
    auto rest = static_cast<duration_t>(time.ticks % TicksPerDay);
    const sys_days date = FileTimeEpoch + std::chrono::days{days};
    const std::chrono::year_month_day calendar{date};

    fields.year = static_cast<std::uint16_t>(static_cast<int>(calendar.year()));
    fields.month = static_cast<std::uint16_t>(static_cast<unsigned>(calendar.month()));
    fields.dayOfWeek = static_cast<std::uint16_t>(std::chrono::weekday{date}.c_encoding());
    fields.day = static_cast<std::uint16_t>(static_cast<unsigned>(calendar.day()));
    // Each unit is divided out and the remainder handed to the next: 36,610,010,000 ticks give 1
    // hour, 1 minute, 1 second and 1 millisecond.
    fields.hour = static_cast<std::uint16_t>(rest / TicksPerHour);
    rest %= TicksPerHour;
    fields.minute = static_cast<std::uint16_t>(rest / TicksPerMinute);
    rest %= TicksPerMinute;
    fields.second = static_cast<std::uint16_t>(rest / TicksPerSecond);
    rest %= TicksPerSecond;
    // Ticks short of a millisecond are dropped, so a trip through the fields and back can lose up
    // to 9,999 ticks.
    fields.milliseconds = static_cast<std::uint16_t>(rest / TicksPerMillisecond);
}

void SystemTimeToFileTime(const SystemTime& fields, DateTime& time)
{
    // Comes before the date is built, so that the day count below is taken from a real calendar
    // date.
    if (!FieldsValid(fields)) {
        ThrowFieldsRefused(fields);
    }
    const sys_days date{std::chrono::year{fields.year} / std::chrono::month{fields.month} /
                        std::chrono::day{fields.day}};
    const auto days = static_cast<std::uint64_t>((date - FileTimeEpoch).count());
    const auto timeOfDay = fields.hour * TicksPerHour + fields.minute * TicksPerMinute +
                           fields.second * TicksPerSecond + fields.milliseconds * TicksPerMillisecond;
    // The last day of the last year reaches beyond the signed range.
    const auto ticks = days * std::uint64_t{TicksPerDay} + static_cast<std::uint64_t>(timeOfDay);
    // 30828-12-31 passes FieldsValid but lies past MaxFileTime. `time` is written only after this
    // test.
    if (ticks > MaxFileTime) {
        ThrowFieldsRefused(fields);
    }
    time.ticks = ticks;
}

void UtcToLocal(DateTime time, SystemTime& local, bool& daylight)
{
    const auto year = FieldsOf(time).year;
    // Set on the way in to ask for the daylight test; GetTimeZoneBias replaces it with the answer.
    daylight = true;
    const auto bias = GetTimeZoneBias(time, year, true, daylight);
    // UTC = local + bias, so the bias is taken away: a bias of -60 adds an hour. A local time
    // before 1601 wraps to a count above MaxFileTime and is refused.
    FileTimeToSystemTime(time + Minutes(-bias), local);
}

DateTime FromLocalTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                       std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond, std::uint16_t microsecond)
{
    const auto local =
        FileTimeOf({year, static_cast<std::uint16_t>(month + 1), 0, day, hour, minute, second, millisecond});
    bool daylight = true;
    const auto bias = GetTimeZoneBias(local, year, false, daylight);
    // The microseconds are added to the ticks without a range check, so 1500 adds one and a half
    // milliseconds.
    return local + (Minutes(bias) + microsecond * TicksPerMicrosecond);
}

std::int64_t GetTimeZoneBias(DateTime time, std::uint16_t year, bool isUtc, bool& daylight)
{
    platform::TimeZoneRule rule;
    if (const auto code = platform::TimeZoneRuleForYear(year, rule); Failed(code)) {
        daylight = false;
        throw TimeSystemError(code, u"Cannot get timezone information");
    }
    if (rule.daylightDate.month == 0) {
        daylight = false;
        return rule.bias;
    }
    // This answer and the one above leave out `standardBias`, which is added only when the
    // transitions are compared.
    if (!daylight) {
        return rule.bias;
    }

    auto standardStart = TransitionOf(rule.standardDate, year);
    auto daylightStart = TransitionOf(rule.daylightDate, year);
    // With bias 300, daylight bias -60 and standard bias 0, two transitions at 02:00 local fall at
    // 07:00 UTC for the start of daylight time and 06:00 UTC for its end. Local times are compared
    // with the transitions as they stand.
    if (isUtc) {
        // Each transition is read on the clock in force just before it.
        standardStart = standardStart + Minutes(std::int64_t{rule.bias} + rule.daylightBias);
        daylightStart = daylightStart + Minutes(std::int64_t{rule.bias} + rule.standardBias);
    }
    if (daylightStart <= standardStart) {
        // The start belongs to daylight time and the end does not. A local time in the hour that
        // repeats when the clock goes back lies before the end and so counts as daylight time.
        daylight = daylightStart <= time && time < standardStart;
    } else {
        // The daylight period spans the new year.
        daylight = time >= daylightStart || time < standardStart;
    }
    return std::int64_t{rule.bias} + (daylight ? rule.daylightBias : rule.standardBias);
}

bool IsLeapYear(std::uint16_t year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint16_t DaysInMonth(std::uint16_t month, std::uint16_t year) noexcept
{
    // Keeps the index below within DaysPerMonth; FieldsValid then refuses any day, as none is at
    // most 0.
    if (month >= MonthsPerYear) {
        return 0;
    }
    if (month == February && IsLeapYear(year)) {
        return DaysPerMonth[February] + 1;
    }
    return DaysPerMonth[month];
}

} // namespace oxa::datetime
