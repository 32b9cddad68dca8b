#include "internal/platform/system.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <utility>

namespace oxa::platform::system {
namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// Transitions lie months apart, so daily samples see each one; halving a day finds its second.
constexpr std::int64_t SampleStep = std::int64_t{24} * 60 * 60;
// Samples reach this far beyond the year in UTC, so that no offset hides a transition of its local dates.
constexpr std::int64_t ScanMargin = 2 * SampleStep;
constexpr long SecondsPerMinute = 60;
constexpr unsigned DaysPerWeek = 7;
constexpr std::uint16_t LastOccurrence = 5;
constexpr std::uint16_t LastMillisecond = 999;

// The local time of one UTC second.
struct Sample
{
    std::int64_t utc = 0;
    bool daylight = false;
    // Seconds east of UTC.
    long offset = 0;
};

// The last second of the old time and the first of the new.
struct Transition
{
    Sample before;
    Sample after;

    // The local time at which the clock changes, read on the clock that was in force before.
    [[nodiscard]] std::int64_t LocalTime() const
    {
        return after.utc + before.offset;
    }
};

std::optional<Sample> SampleAt(std::int64_t utc)
{
    if (!std::in_range<std::time_t>(utc)) {
        return std::nullopt;
    }
    const auto time = static_cast<std::time_t>(utc);
    std::tm fields{};
    if (localtime_r(&time, &fields) == nullptr) {
        return std::nullopt;
    }
    return Sample{utc, fields.tm_isdst > 0, fields.tm_gmtoff};
}

// Halves the span between two samples of different daylight flags down to the second where it flips.
std::optional<Transition> Refine(Sample before, Sample after)
{
    while (after.utc - before.utc > 1) {
        const auto middle = SampleAt(before.utc + (after.utc - before.utc) / 2);
        if (!middle) {
            return std::nullopt;
        }
        (middle->daylight == before.daylight ? before : after) = *middle;
    }
    return Transition{before, after};
}

std::int64_t FirstSecondOf(int year)
{
    return sys_seconds{sys_days{std::chrono::year{year} / 1 / 1}}.time_since_epoch().count();
}

int YearOf(std::int64_t localTime)
{
    const auto day = std::chrono::floor<days>(sys_seconds{seconds{localTime}});
    return int{std::chrono::year_month_day{day}.year()};
}

TransitionDate DateOf(std::int64_t localTime)
{
    const sys_seconds time{seconds{localTime}};
    const auto day = std::chrono::floor<days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    const auto lastDay =
        unsigned{std::chrono::year_month_day_last{date.year() / date.month() / std::chrono::last}.day()};
    const auto dayOfMonth = unsigned{date.day()};

    TransitionDate result;
    result.month = static_cast<std::uint16_t>(unsigned{date.month()});
    result.dayOfWeek = static_cast<std::uint16_t>(std::chrono::weekday{day}.c_encoding());
    result.occurrence = dayOfMonth + DaysPerWeek > lastDay
                            ? LastOccurrence
                            : static_cast<std::uint16_t>((dayOfMonth - 1) / DaysPerWeek + 1);
    result.hour = static_cast<std::uint16_t>(clock.hours().count());
    result.minute = static_cast<std::uint16_t>(clock.minutes().count());
    result.second = static_cast<std::uint16_t>(clock.seconds().count());
    return result;
}

std::int32_t Minutes(long offset)
{
    return static_cast<std::int32_t>(offset / SecondsPerMinute);
}

struct YearTransitions
{
    Sample start;
    std::optional<Transition> daylightStart;
    std::optional<Transition> standardStart;
};

// The first transition of each kind whose local date lies in `year`.
std::optional<YearTransitions> FindTransitions(int year)
{
    const auto first = FirstSecondOf(year);
    const auto end = FirstSecondOf(year + 1) + ScanMargin;
    auto previous = SampleAt(first - ScanMargin);
    const auto start = SampleAt(first);
    if (!previous || !start) {
        return std::nullopt;
    }
    YearTransitions found{*start, std::nullopt, std::nullopt};
    for (auto utc = previous->utc + SampleStep; utc <= end; utc += SampleStep) {
        const auto current = SampleAt(utc);
        if (!current) {
            return std::nullopt;
        }
        if (current->daylight != previous->daylight) {
            const auto transition = Refine(*previous, *current);
            if (!transition) {
                return std::nullopt;
            }
            auto& slot = transition->after.daylight ? found.daylightStart : found.standardStart;
            if (!slot && YearOf(transition->LocalTime()) == year) {
                slot = transition;
            }
        }
        previous = current;
    }
    return found;
}

} // namespace

result_t TimeZoneRuleForYear(std::uint16_t year, TimeZoneRule& rule) noexcept
{
    // The zone follows TZ as it is now, not as it was when the process first asked.
    tzset();
    const auto found = FindTransitions(year);
    if (!found) {
        return result::UnspecifiedPlatformError;
    }
    const auto& [start, daylightStart, standardStart] = *found;
    rule = {};
    if (!daylightStart && !standardStart) {
        rule.bias = -Minutes(start.offset);
        return result::Ok;
    }
    const auto standardOffset = standardStart ? standardStart->after.offset : daylightStart->before.offset;
    const auto daylightOffset = daylightStart ? daylightStart->after.offset : standardStart->before.offset;
    rule.bias = -Minutes(standardOffset);
    rule.daylightBias = -Minutes(daylightOffset - standardOffset);
    // A year that lacks one of the transitions (daylight saving abolished or introduced) keeps
    // daylight time from its first moment or to its last.
    rule.daylightDate = DateOf(daylightStart ? daylightStart->LocalTime() : FirstSecondOf(year));
    if (standardStart) {
        rule.standardDate = DateOf(standardStart->LocalTime());
    } else {
        rule.standardDate = DateOf(FirstSecondOf(year + 1) - 1);
        rule.standardDate.milliseconds = LastMillisecond;
    }
    return result::Ok;
}

} // namespace oxa::platform::system
