#include "internal/platform/time_zone.h"

#include "internal/platform/replaceable.h"
#include "internal/platform/system.h"

#include <utility>

namespace oxa::platform {
namespace {

// The calendar reaches no further, and finding a year's transitions looks into the following year.
constexpr std::uint16_t FirstYearBeyondCalendar = 32767;

Replaceable<result_t(std::uint16_t, TimeZoneRule&)> g_rule;

} // namespace

result_t TimeZoneRuleForYear(std::uint16_t year, TimeZoneRule& rule) noexcept
{
    if (const auto replacement = g_rule.Current()) {
        return (*replacement)(year, rule);
    }
    if (year >= FirstYearBeyondCalendar) {
        return result::InvalidArgument;
    }
    return system::TimeZoneRuleForYear(year, rule);
}

TimeZoneOverride::TimeZoneOverride(std::function<result_t(std::uint16_t year, TimeZoneRule& rule)> rule)
{
    g_rule.Replace(std::move(rule));
}

TimeZoneOverride::~TimeZoneOverride()
{
    g_rule.Replace({});
}

} // namespace oxa::platform
