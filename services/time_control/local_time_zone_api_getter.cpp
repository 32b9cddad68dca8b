#include "services/time_control/local_time_zone_api_getter.h"

#include "internal/oxa/datetime/date_time.h"
#include "internal/platform/clock.h"

namespace wz::services::time_control_internal {

std::int32_t LocalTimeZoneApiGetter::GetBias()
{
    // The bias in force at this UTC instant: reading the UTC fields as a local time would take the
    // wrong side of a daylight-saving change for the hours between the two readings.
    const oxa::datetime::DateTime now{oxa::platform::SystemTime()};
    bool daylight = true;
    return static_cast<std::int32_t>(
        oxa::datetime::GetTimeZoneBias(now, oxa::datetime::GetYear(now), /*isUtc=*/true, daylight));
}

} // namespace wz::services::time_control_internal
