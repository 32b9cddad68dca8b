// The local time-zone rule of a year, in the form Windows gives it: a bias in minutes
// (UTC = local + bias) and, when the zone has daylight saving, the two yearly transitions in
// relative form (month, weekday, occurrence 1 to 5 where 5 is the last, local time of day).
// The rule can be replaced for tests. Any thread.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <functional>

namespace oxa::platform {

// A transition: month 1-12, dayOfWeek 0 = Sunday, occurrence 1-5 (5: the last in the month), and
// the local time of day at which it happens.
struct TransitionDate
{
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t occurrence = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

struct TimeZoneRule
{
    std::int32_t bias = 0;
    // Daylight saving ends (standard time begins).
    TransitionDate standardDate;
    std::int32_t standardBias = 0;
    // Daylight saving begins; month 0 when the zone has no daylight saving.
    TransitionDate daylightDate;
    std::int32_t daylightBias = 0;
};

// The rule of the process's local time zone for `year`: on POSIX the zone of TZ as it is at the
// call, else the system's; on Windows the system's. A year in which daylight saving only ends has
// it from the year's first moment; one in which it only begins keeps it to the year's last
// (23:59:59.999). A year with more transitions than one of each kind gives the first of each. A
// year of 32767 or later answers 0x80000046.
result_t TimeZoneRuleForYear(std::uint16_t year, TimeZoneRule& rule) noexcept;

// Replaces the rule until the returned object is destroyed.
class TimeZoneOverride
{
public:
    explicit TimeZoneOverride(std::function<result_t(std::uint16_t year, TimeZoneRule& rule)> rule);
    TimeZoneOverride(const TimeZoneOverride&) = delete;
    TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;
    ~TimeZoneOverride();
};

} // namespace oxa::platform
