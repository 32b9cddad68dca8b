// For the tests of the trusted time: the host's manual timer that can be told to refuse new
// schedules, a sink that counts the synchronization events, the zones the tests run in and the
// web server whose Date header gives the time. One thread drives them; the sink's count may be
// read on any.
#pragma once

#include "app_core/timer_service.h"
#include "host/host_object.h"
#include "host/http_client.h"
#include "host/timer_service.h"
#include "internal/platform/time_zone.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "wz/time_control/time_control.h"

#include <atomic>
#include <cstdint>

namespace wz::test {

inline constexpr oxa::result_t TimerRefusal = static_cast<oxa::result_t>(0x80000221U);

// Runs what it accepts on the manual timer `manual`; while `refuse` is set, schedules nothing.
class RefusingTimer final : public host::HostObject<app_core::ITimerService>
{
public:
    oxa::result_t RunOnce(oxa::IRunnable* runnable, std::uint32_t delayMs) noexcept override
    {
        return refuse ? TimerRefusal : manual->RunOnce(runnable, delayMs);
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RunPeriodically(oxa::IRunnable* runnable, std::uint32_t periodMs) noexcept override
    {
        return refuse ? TimerRefusal : manual->RunPeriodically(runnable, periodMs);
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(oxa::IRunnable* runnable) noexcept override
    {
        return manual->Cancel(runnable);
    }

    const oxa::objptr_t<host::ManualTimerService> manual = host::CreateManualTimerService();
    bool refuse = false;
};

class CountingSink final : public host::HostObject<time_control::ITimeSynchronizationEvents>
{
public:
    oxa::result_t OnTimeSynchronized() noexcept override
    {
        ++calls;
        return oxa::result::Ok;
    }

    std::atomic<int> calls{0};
};

inline oxa::platform::TimeZoneRule FixedZone(std::int32_t bias)
{
    oxa::platform::TimeZoneRule rule;
    rule.bias = bias;
    return rule;
}

// Bias -60, daylight time (-60 more) from the last Sunday of March 02:00 to the last Sunday of
// October 03:00, local time.
inline oxa::platform::TimeZoneRule CentralEuropeanZone()
{
    oxa::platform::TimeZoneRule rule = FixedZone(-60);
    rule.standardDate = {.month = 10, .dayOfWeek = 0, .occurrence = 5, .hour = 3};
    rule.daylightDate = {.month = 3, .dayOfWeek = 0, .occurrence = 5, .hour = 2};
    rule.daylightBias = -60;
    return rule;
}

inline constexpr const char* TimeServerUrl = "http://time.example.org/";
// 1994-11-06 08:49:37 UTC, as the web server's Date header gives it.
inline constexpr const char* TimeServerDate = "Sun, 06 Nov 1994 08:49:37 GMT";
inline constexpr std::uint64_t TimeServerTicks = 124'285'853'770'000'000;

} // namespace wz::test
