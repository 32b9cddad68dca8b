// The framework's one time value and its conversions: 100-ns ticks since 1601-01-01 00:00 UTC, the
// calendar fields of a moment, and local time by the time-zone rule of the year in question.
//
// Conversions accept what a Windows system accepts: file times up to 0x7FFFFFFFFFFFFFFF (in
// 30828), and calendar fields from 1601 to that moment with every field in its range (the weekday
// is not read). A refused value throws TimeSystemError with 0x80000046 and a message that shows it. Local time
// throws TimeSystemError when the zone's rule cannot be read. Stateless; any thread.
#pragma once

#include "internal/oxa/exception.h"

#include <compare>
#include <cstdint>
#include <source_location>

namespace oxa::datetime {

struct DateTime
{
    std::uint64_t ticks = 0;

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

// A signed count of ticks.
using duration_t = std::int64_t;

inline constexpr duration_t TicksPerMillisecond = 10'000;
inline constexpr duration_t TicksPerSecond = 1000 * TicksPerMillisecond;
inline constexpr duration_t TicksPerMinute = 60 * TicksPerSecond;

// The last file time that has calendar fields; the conversions refuse any later one.
inline constexpr std::uint64_t MaxFileTime = 0x7FFFFFFFFFFFFFFF;

// The calendar fields of a moment, as Windows keeps them: month 1-12, dayOfWeek 0 = Sunday.
struct SystemTime
{
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend constexpr bool operator==(const SystemTime&, const SystemTime&) = default;
};

class TimeSystemError : public ExceptionBase<TimeSystemError, SystemException>
{
public:
    TimeSystemError(result_t code, string16_t description,
                    std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
};

// Plain 64-bit arithmetic, wrapping as unsigned numbers do.
DateTime operator+(DateTime time, duration_t duration) noexcept;
duration_t Subtract(DateTime minuend, DateTime subtrahend) noexcept;

// UTC fields. GetMonth counts from 0 (January is 0); the others count as SystemTime does.
std::uint16_t GetYear(DateTime time);
std::uint16_t GetMonth(DateTime time);
std::uint16_t GetDay(DateTime time);
std::uint16_t GetHour(DateTime time);
std::uint16_t GetMinute(DateTime time);
std::uint16_t GetSecond(DateTime time);

// Fields of the local time of that moment (UtcToLocal).
std::uint16_t GetLocalHour(DateTime time);
std::uint16_t GetLocalMinute(DateTime time);
std::uint16_t GetLocalSecond(DateTime time);

// On a refusal `fields` or `time` is left as it was.
void FileTimeToSystemTime(DateTime time, SystemTime& fields);
void SystemTimeToFileTime(const SystemTime& fields, DateTime& time);

// The local fields of a UTC moment; `daylight` tells whether daylight time applied.
void UtcToLocal(DateTime time, SystemTime& local, bool& daylight);
// The moment of a local time; `month` counts from 0.
DateTime FromLocalTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                       std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond,
                       std::uint16_t microsecond);

// The bias in minutes (UTC = local + bias) at `time`, which is UTC or local as `isUtc` says, by the
// rule of `year`. A `daylight` that comes in clear asks for the standard bias alone and is left
// clear; one that comes in set asks whether daylight time applies and says so. A zone without
// daylight time clears it.
std::int64_t GetTimeZoneBias(DateTime time, std::uint16_t year, bool isUtc, bool& daylight);

bool IsLeapYear(std::uint16_t year) noexcept;
// `month` counts from 0; a month above 11 has 0 days.
std::uint16_t DaysInMonth(std::uint16_t month, std::uint16_t year) noexcept;

} // namespace oxa::datetime
