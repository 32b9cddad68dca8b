#include "internal/platform/clock.h"

#include "internal/platform/replaceable.h"
#include "internal/platform/system.h"

#include <utility>

namespace oxa::platform {
namespace {

Replaceable<filetime_t()> g_systemTime;
Replaceable<std::uint64_t()> g_uptimeMilliseconds;

} // namespace

filetime_t SystemTime()
{
    if (const auto replacement = g_systemTime.Current()) {
        return (*replacement)();
    }
    return system::SystemTime();
}

result_t UptimeMilliseconds(std::uint64_t& milliseconds) noexcept
{
    if (const auto replacement = g_uptimeMilliseconds.Current()) {
        milliseconds = (*replacement)();
        return result::Ok;
    }
    return system::UptimeMilliseconds(milliseconds);
}

ClockOverride::ClockOverride(std::function<filetime_t()> systemTime, std::function<std::uint64_t()> uptimeMilliseconds)
{
    g_systemTime.Replace(std::move(systemTime));
    g_uptimeMilliseconds.Replace(std::move(uptimeMilliseconds));
}

ClockOverride::~ClockOverride()
{
    g_systemTime.Replace({});
    g_uptimeMilliseconds.Replace({});
}

} // namespace oxa::platform
