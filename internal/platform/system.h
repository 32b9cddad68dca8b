// What each backend answers for the parts of the layer that tests can replace: the system's own
// answer, asked only while no replacement is in force; and what the shared parts of the layer ask
// of the system. The public functions that dispatch between the two live beside this header;
// posix/ and windows/ each implement it.
#pragma once

#include "internal/platform/clock.h"
#include "internal/platform/guid.h"
#include "internal/platform/os_description.h"
#include "internal/platform/os_version.h"
#include "internal/platform/time_zone.h"

#include <cstdint>

namespace oxa::platform::system {

filetime_t SystemTime() noexcept;
result_t UptimeMilliseconds(std::uint64_t& milliseconds) noexcept;
result_t CreateGuid(Guid& guid) noexcept;
OsVersion GetOsVersion();
// Asked once per process by the caller, which keeps the answer.
result_t QueryNtVersion(NtVersion& version) noexcept;
// Asked once per process by the caller, which keeps the answer.
std::uint16_t NativeProcessorArchitecture() noexcept;
std::int32_t SystemMetric(std::int32_t index) noexcept;
// Closes what a ReadOnlyFile keeps as its handle; nothing for -1. A failed close loses nothing:
// nothing was written through the handle.
void CloseFile(std::intptr_t handle) noexcept;
// Years of 32767 and later never reach the backend.
result_t TimeZoneRuleForYear(std::uint16_t year, TimeZoneRule& rule) noexcept;

} // namespace oxa::platform::system
