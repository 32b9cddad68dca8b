// The system's current local time-zone bias, as the time-control object stores it: minutes of UTC
// minus local time (zones east of Greenwich are negative), daylight saving included when it is in
// force at the current instant. Shared by the object and its time-zone manager; any thread.
#pragma once

#include <cstdint>

namespace wz::services::time_control_internal {

// The name under which the persistent storage keeps the bias of the zone the host last accepted.
inline constexpr const char* LocalTimeZoneBiasName = "LocalTimeZoneBias";

class ILocalTimeZoneApiGetter
{
public:
    // A zone rule that cannot be read throws TimeSystemError.
    virtual std::int32_t GetBias() = 0;
    virtual ~ILocalTimeZoneApiGetter() = default;

protected:
    ILocalTimeZoneApiGetter() = default;
    ILocalTimeZoneApiGetter(const ILocalTimeZoneApiGetter&) = default;
    ILocalTimeZoneApiGetter& operator=(const ILocalTimeZoneApiGetter&) = default;
};

// Reads the system clock and the zone rule of its year at each call.
class LocalTimeZoneApiGetter final : public ILocalTimeZoneApiGetter
{
public:
    std::int32_t GetBias() override;
};

} // namespace wz::services::time_control_internal
