#include "internal/platform/clock.h"

#include "internal/platform/system.h"

#include <chrono>
#include <ctime>
#include <ratio>

namespace oxa::platform::system {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// From 1601-01-01, where file times count, to 1970-01-01, where the system clock counts.
constexpr std::chrono::seconds FileTimeEpochToUnixEpoch{11'644'473'600};

constexpr std::uint64_t MillisecondsPerSecond = 1000;
constexpr std::uint64_t NanosecondsPerMillisecond = 1'000'000;

#ifdef CLOCK_BOOTTIME
// Goes on while the system sleeps, as the uptime of other systems does.
constexpr clockid_t UptimeClock = CLOCK_BOOTTIME;
#else
constexpr clockid_t UptimeClock = CLOCK_MONOTONIC;
#endif

} // namespace

filetime_t SystemTime() noexcept
{
    const auto sinceUnixEpoch = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<filetime_t>((sinceUnixEpoch + Ticks{FileTimeEpochToUnixEpoch}).count());
}

result_t UptimeMilliseconds(std::uint64_t& milliseconds) noexcept
{
    timespec now{};
    if (clock_gettime(UptimeClock, &now) != 0) {
        return result::UnspecifiedPlatformError;
    }
    milliseconds = static_cast<std::uint64_t>(now.tv_sec) * MillisecondsPerSecond +
                   static_cast<std::uint64_t>(now.tv_nsec) / NanosecondsPerMillisecond;
    return result::Ok;
}

} // namespace oxa::platform::system
