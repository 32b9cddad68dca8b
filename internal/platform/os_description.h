// What the running system says about itself for the operating-system texts of cloud packets: the
// NT version record, the native processor architecture and a few system metrics. All three can be
// replaced, so that tests describe any system. Any thread.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <functional>

namespace oxa::platform {

// The platform ID of the NT family; other systems answer another one.
inline constexpr std::uint32_t NtPlatform = 2;

struct NtVersion
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t platformId = 0;
    std::uint16_t servicePackMajor = 0;
    std::uint16_t servicePackMinor = 0;
    std::uint16_t suiteMask = 0;
    // 1 workstation, 2 domain controller, 3 server.
    std::uint8_t productType = 0;
};

// The system's version record: 0, the code of the system error of a failed lookup of the version
// query, or 0x8000004B when the query answers a failure status. The system is asked once per
// process, however many threads ask first at the same time, and its answer, a failure too, holds
// for the process; a replacement is asked once in the same way and holds while it is in force.
result_t QueryNtVersion(NtVersion& version) noexcept;
// The processor architecture of the native system (0 x86, 6 ia64, 9 x64). The system's entry
// point is looked up once per process.
std::uint16_t NativeProcessorArchitecture() noexcept;
// GetSystemMetrics(`index`); 0 where the system has no such metric.
std::int32_t SystemMetric(std::int32_t index) noexcept;

// Replaces all three until the object is destroyed; an empty function leaves that one to the
// system.
class OsDescriptionOverride
{
public:
    OsDescriptionOverride(std::function<result_t(NtVersion&)> version, std::function<std::uint16_t()> architecture,
                          std::function<std::int32_t(std::int32_t)> metric);
    OsDescriptionOverride(const OsDescriptionOverride&) = delete;
    OsDescriptionOverride& operator=(const OsDescriptionOverride&) = delete;
    ~OsDescriptionOverride();
};

} // namespace oxa::platform
