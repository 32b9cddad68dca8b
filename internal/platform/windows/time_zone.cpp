#include "internal/platform/system.h"
#include "win32_call.h"

#include <windows.h>

#include <chrono>

namespace oxa::platform::system {
namespace {

using RulesForYearFunction = BOOL WINAPI(USHORT, DYNAMIC_TIME_ZONE_INFORMATION*, TIME_ZONE_INFORMATION*);

// Windows Vista brought rules that change from year to year.
constexpr DWORD FirstVersionWithYearlyRules = 6;
constexpr DWORD MajorVersionMask = 0xFF;
constexpr unsigned DaysPerWeek = 7;
constexpr std::uint16_t LastOccurrence = 5;

RulesForYearFunction* FindRulesForYear() noexcept
{
    if ((GetVersion() & MajorVersionMask) < FirstVersionWithYearlyRules) {
        return nullptr;
    }
    HMODULE kernel = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, L"kernel32.dll", &kernel)) {
        return nullptr;
    }
    return windows::LookUp<RulesForYearFunction>(kernel, "GetTimeZoneInformationForYear");
}

// The record of `year` where the system keeps rules per year, else the rule in force now; whether
// the zone has daylight saving in `daylight`.
result_t ReadRecord(std::uint16_t year, TIME_ZONE_INFORMATION& record, bool& daylight) noexcept
{
    // Looked up once: the answer, found or not, holds for the process.
    static RulesForYearFunction* const RulesForYear = FindRulesForYear();
    if (RulesForYear != nullptr) {
        if (RulesForYear(year, nullptr, &record)) {
            daylight = record.DaylightDate.wMonth != 0;
            return result::Ok;
        }
        // A zone that the system keeps no yearly records for (one set by a program, or under Wine a
        // Unix zone that matches none of Windows) still has the rule in force now.
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return windows::LastErrorCode();
        }
    }
    const DWORD answer = GetTimeZoneInformation(&record);
    if (answer == TIME_ZONE_ID_INVALID) {
        return windows::LastErrorCode();
    }
    daylight = answer != TIME_ZONE_ID_UNKNOWN && record.DaylightDate.wMonth != 0;
    return result::Ok;
}

// A transition in the relative form. Windows also gives a transition as the date of one year
// (wYear not 0); that date becomes the weekday and its place in the month, the last week of a
// month counting as the last occurrence, as the rules of zones are written. False for a date that
// is none.
bool ToTransition(const SYSTEMTIME& date, TransitionDate& transition) noexcept
{
    transition.month = date.wMonth;
    transition.hour = date.wHour;
    transition.minute = date.wMinute;
    transition.second = date.wSecond;
    transition.milliseconds = date.wMilliseconds;
    if (date.wYear == 0) {
        transition.dayOfWeek = date.wDayOfWeek;
        transition.occurrence = date.wDay;
        return true;
    }
    const std::chrono::year_month_day day{std::chrono::year{date.wYear}, std::chrono::month{date.wMonth},
                                          std::chrono::day{date.wDay}};
    if (!day.ok()) {
        return false;
    }
    const auto lastDay = unsigned{std::chrono::year_month_day_last{day.year() / day.month() / std::chrono::last}.day()};
    transition.dayOfWeek = static_cast<std::uint16_t>(std::chrono::weekday{std::chrono::sys_days{day}}.c_encoding());
    transition.occurrence = date.wDay + DaysPerWeek > lastDay
                                ? LastOccurrence
                                : static_cast<std::uint16_t>((date.wDay - 1U) / DaysPerWeek + 1);
    return true;
}

} // namespace

result_t TimeZoneRuleForYear(std::uint16_t year, TimeZoneRule& rule) noexcept
{
    TIME_ZONE_INFORMATION record{};
    bool daylight = false;
    if (const result_t code = ReadRecord(year, record, daylight); Failed(code)) {
        return code;
    }
    TimeZoneRule read;
    read.bias = record.Bias;
    if (daylight) {
        if (!ToTransition(record.StandardDate, read.standardDate) ||
            !ToTransition(record.DaylightDate, read.daylightDate) || read.standardDate.month == 0) {
            return result::UnspecifiedPlatformError;
        }
        read.standardBias = record.StandardBias;
        read.daylightBias = record.DaylightBias;
    }
    rule = read;
    return result::Ok;
}

} // namespace oxa::platform::system
