// The trusted time (class 0x0F230C9F): the current time from the first of the configured sources
// that answers (time_control/settings.h), carried forward on the system uptime so that setting the
// clock does not move it. Until a source has answered, the time is the system clock (or, with
// trusted sources configured, the clock at SetSettings carried forward on the uptime), and each ask
// schedules one more pass over the sources on the host's timer. The object also keeps the local
// time-zone bias in the host's persistent storage, tells whether the system's zone has changed since,
// and converts times between the stored zone and the current one.
//
// The host configures it once with IConstruct and afterwards with ISettings. Before the first
// settings there is no time: GetDateTime and GetCurrentTime answer 0x8000006B. Any thread; passes
// run on the timer's thread, and the synchronization events are fired there, with no lock held.
#pragma once

#include "oxa/object.h"
#include "wz/time_control/settings.h"

#include <cstdint>

namespace wz::time_control {

inline constexpr oxa::clsid_t TimeControlClassId = 0x0F230C9F;

// Times are FILETIME ticks: 100 ns since 1601-01-01 00:00 UTC.

// Tells whether the system's time zone is still the stored one.
struct ILocalTimeZoneManager : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x88BF0F24;

    // Slot 3: 1 when the system's current bias differs from the stored one, 0 when they are equal;
    // a failure when no bias is stored or the stored value is no signed 32-bit number.
    virtual oxa::result_t IsTimeZoneChanged() noexcept = 0;
    // Slot 4: stores the system's current bias and commits the storage.
    virtual oxa::result_t SaveCurrentTimeZone() noexcept = 0;
};

// Moves wall-clock times between the stored zone and the system's current one.
struct IDateTimeConverter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xAEE051F0;

    // Slot 3: the instant at which the system's local clock shows the wall clock that the stored
    // zone shows at `time`.
    virtual oxa::result_t ToSystemTimeZone(const std::uint64_t* time, std::uint64_t* converted) noexcept = 0;
    // Slot 4: the inverse, wherever the system zone's bias does not change between the two instants.
    virtual oxa::result_t FromSystemTimeZone(const std::uint64_t* time, std::uint64_t* converted) noexcept = 0;
};

struct ILocalTimeZone : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF437F541;

    // Slot 3: the object's converter, with a reference.
    virtual oxa::result_t GetDateTimeConverter(IDateTimeConverter** converter) noexcept = 0;
    // Slot 4: the object's time-zone manager, with a reference.
    virtual oxa::result_t GetLocalTimeZoneManager(ILocalTimeZoneManager** manager) noexcept = 0;
};

struct IDateTimeProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x83471472;

    // Slot 3: the current trusted time.
    virtual oxa::result_t GetDateTime(std::uint64_t* time) noexcept = 0;
};

struct ICurrentTimeProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x78DEB659;

    // Slot 3: as GetDateTime.
    virtual oxa::result_t GetCurrentTime(std::uint64_t* time) noexcept = 0;
    // Slot 4: 0 when a source has answered since the last settings, 1 otherwise.
    virtual oxa::result_t CheckSynchronized() noexcept = 0;
};

// Implemented by the host: told after every pass in which a source answered, on the timer's
// thread. A sink may ask for the time and subscribe or unsubscribe from inside the call.
struct ITimeSynchronizationEvents : oxa::IObject
{
    // Slot 3.
    virtual oxa::result_t OnTimeSynchronized() noexcept = 0;
};

// Answers both its own ID and ICurrentTimeProvider's.
struct ICurrentTimeProvider2 : ICurrentTimeProvider
{
    static constexpr oxa::iid_t Iid = 0x081A89EB;

    // Slot 5: the sink is told until it is unsubscribed; a sink subscribed already is 0x80000046.
    virtual oxa::result_t SubscribeTimeSynchronized(ITimeSynchronizationEvents* sink) noexcept = 0;
    // Slot 6: a sink that is not subscribed is 0x80000046.
    virtual oxa::result_t UnsubscribeTimeSynchronized(ITimeSynchronizationEvents* sink) noexcept = 0;
};

struct ISettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xDB4AC773;

    // Slot 3: replaces the sources and forgets the synchronized time; the first pass runs after
    // `firstUpdateDelayMs`. A failure (a timer that refuses, a domain-controller interface that
    // cannot be loaded) leaves the earlier settings and their time in force.
    virtual oxa::result_t SetSettings(const TimeControlSettings* settings) noexcept = 0;
};

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x78C94333;

    // Slot 3: stores the system's bias when none is stored yet, then SetSettings.
    virtual oxa::result_t Construct(const TimeControlSettings* settings) noexcept = 0;
};

} // namespace wz::time_control
