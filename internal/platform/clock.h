// Wall clock and uptime. Both can be replaced, so that tests never wait for real time to pass.
// Any thread may read them; replacing is for tests, before the code under test runs.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <functional>

namespace oxa::platform {

// 100-ns ticks since 1601-01-01 00:00 UTC.
using filetime_t = std::uint64_t;

// The current time, UTC.
filetime_t SystemTime();
// The time since the system started, in milliseconds.
result_t UptimeMilliseconds(std::uint64_t& milliseconds) noexcept;

// Replaces the clock and the uptime until the object is destroyed; an empty function leaves that
// one to the system. Overrides do not nest: destroying one gives both back to the system.
class ClockOverride
{
public:
    ClockOverride(std::function<filetime_t()> systemTime, std::function<std::uint64_t()> uptimeMilliseconds);
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;
    ~ClockOverride();
};

} // namespace oxa::platform
