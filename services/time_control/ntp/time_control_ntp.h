// One SNTP server as a time source: a single UDP exchange per ask, on the timer's thread. Only a
// reply from the configured address and port counts; any failure answers false, without a trace.
#pragma once

#include "services/time_control/sources/time_source.h"
#include "wz/time_control/settings.h"

#include <cstdint>

namespace wz::services::time_control_internal {

class TimeControlNtp final : public ITimeControl
{
public:
    explicit TimeControlNtp(const wz::time_control::NtpServerSettings& settings);

    bool GetTime(std::uint64_t& time) override;

private:
    wz::time_control::NtpServerSettings m_settings;
};

} // namespace wz::services::time_control_internal
