/*
 * Shifts FILETIME ticks by the bias kept in persistent storage and by the system's own zone rules,
 * one method undoing the kind of shift the other makes. The bias is read afresh at each call,
 * under the name the time-zone manager writes, so a newly saved zone counts from the next
 * conversion on. The shifts go through calendar fields, which stop at the millisecond, so both
 * methods carry the microseconds across separately.
 */
#include "services/time_control/date_time_converter.h"

#include "internal/helpers/storage/stored_value.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/datetime/date_time.h"
#include "internal/oxa/exception.h"
#include "services/time_control/local_time_zone_api_getter.h"

#include <utility>

namespace wz::time_control {
namespace {

namespace datetime = oxa::datetime;

constexpr std::uint64_t TicksPerMicrosecond = 10;

// The whole microseconds below the millisecond of `time`, which calendar fields do not hold.
std::uint16_t SubMillisecondMicroseconds(datetime::DateTime time) noexcept
{
    // Ticks ending in 12345 leave the remainder 2345, which gives 234 microseconds; the last digit
    // is dropped. The result is at most 999, so the narrowing cast loses nothing.
    return static_cast<std::uint16_t>((time.ticks % datetime::TicksPerMillisecond) / TicksPerMicrosecond);
}

} // namespace

DateTimeConverter::DateTimeConverter(oxa::IServiceLocator* locator, oxa::objptr_t<storage::IPersistentStorage> storage)
    : ObjectRootEx(locator), m_storage(std::move(storage))
{}

oxa::result_t DateTimeConverter::ToSystemTimeZone(const std::uint64_t* time, std::uint64_t* converted) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(time != nullptr && converted != nullptr);
        // With a stored bias of -180 and a system zone one hour ahead of UTC, 12:00 becomes the
        // wall clock 15:00, and the result is the moment at which the system's clock shows 15:00,
        // which is 14:00 UTC.
        const std::int32_t storedBias =
            oxa::wrappers::ReadInt32(*m_storage, services::time_control_internal::LocalTimeZoneBiasName);
        // The wall clock of the stored zone at `time`, shown on the system's local clock.
        const datetime::DateTime wallClock =
            datetime::DateTime{*time} + -static_cast<datetime::duration_t>(storedBias) * datetime::TicksPerMinute;
        datetime::SystemTime fields;
        // The month comes back as 1 to 12, while FromLocalTime takes 0 to 11, hence the
        // subtraction below.
        datetime::FileTimeToSystemTime(wallClock, fields);
        *converted = datetime::FromLocalTime(fields.year, static_cast<std::uint16_t>(fields.month - 1), fields.day,
                                             fields.hour, fields.minute, fields.second, fields.milliseconds,
                                             SubMillisecondMicroseconds(wallClock))
                         .ticks;
    });
}

oxa::result_t DateTimeConverter::FromSystemTimeZone(const std::uint64_t* time, std::uint64_t* converted) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(time != nullptr && converted != nullptr);
        const std::int32_t storedBias =
            oxa::wrappers::ReadInt32(*m_storage, services::time_control_internal::LocalTimeZoneBiasName);
        // The same numbers backwards: 14:00 with a bias of -180 gives 11:00, and the system's hour
        // brings it to 12:00. The cast comes before the product because four minutes are already
        // 2,400,000,000 ticks, more than a signed 32-bit integer holds.
        const datetime::DateTime shifted =
            datetime::DateTime{*time} + static_cast<datetime::duration_t>(storedBias) * datetime::TicksPerMinute;
        datetime::SystemTime local;
        bool daylight = false;
        datetime::UtcToLocal(shifted, local, daylight);
        datetime::DateTime result;
        // The local fields become ticks as they stand, with no zone applied; the microseconds they
        // could not hold are added afterwards.
        datetime::SystemTimeToFileTime(local, result);
        *converted = result.ticks + SubMillisecondMicroseconds(shifted) * TicksPerMicrosecond;
    });
}

} // namespace wz::time_control
