#include "internal/platform/system.h"

#include <sys/utsname.h>

#include <string_view>

namespace oxa::platform::system {
namespace {

// No member of the NT family: descriptions of this system read "Unsupported".
constexpr std::uint32_t PosixPlatform = 0;

constexpr std::uint16_t X86 = 0;
constexpr std::uint16_t Ia64 = 6;
constexpr std::uint16_t X64 = 9;
constexpr std::uint16_t Arm64 = 12;
constexpr std::uint16_t UnknownArchitecture = 0xFFFF;

std::uint16_t ArchitectureOf(std::string_view machine)
{
    if (machine == "x86_64") {
        return X64;
    }
    if (machine == "ia64") {
        return Ia64;
    }
    if (machine == "aarch64") {
        return Arm64;
    }
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") {
        return X86;
    }
    return UnknownArchitecture;
}

} // namespace

result_t QueryNtVersion(NtVersion& version) noexcept
{
    version = NtVersion{.platformId = PosixPlatform};
    return result::Ok;
}

std::uint16_t NativeProcessorArchitecture() noexcept
{
    utsname names{};
    return uname(&names) == 0 ? ArchitectureOf(names.machine) : UnknownArchitecture;
}

// The metrics are those of a window system that this one does not have.
std::int32_t SystemMetric(std::int32_t /*index*/) noexcept
{
    return 0;
}

} // namespace oxa::platform::system
