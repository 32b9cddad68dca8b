#include "internal/platform/system.h"

#include <sys/utsname.h>

#include <array>
#include <charconv>
#include <string_view>

namespace oxa::platform::system {
namespace {

// A release such as "6.1.0-18-amd64": the leading numbers, separated by dots, are major, minor and
// build; whatever does not parse stays 0.
void ParseRelease(std::string_view release, OsVersion& version)
{
    const std::array<std::uint32_t*, 3> numbers{&version.major, &version.minor, &version.build};
    const char* position = release.data();
    const char* const end = release.data() + release.size();
    for (auto* number : numbers) {
        const auto [next, error] = std::from_chars(position, end, *number);
        if (error != std::errc{}) {
            *number = 0;
            return;
        }
        if (next == end || *next != '.') {
            return;
        }
        position = next + 1;
    }
}

} // namespace

OsVersion GetOsVersion()
{
    utsname names{};
    OsVersion version;
    if (uname(&names) != 0) {
        return version;
    }
    const std::string_view release(names.release);
    ParseRelease(release, version);
    version.description.append(names.sysname).append(" ").append(release);
    return version;
}

} // namespace oxa::platform::system
