#include "internal/platform/system.h"

#include <string>

namespace oxa::platform::system {

// The same version record as the operating-system description, asked of the system rather than of
// a replacement of that description.
OsVersion GetOsVersion()
{
    NtVersion nt;
    if (Failed(system::QueryNtVersion(nt))) {
        return {};
    }
    OsVersion version;
    version.major = nt.major;
    version.minor = nt.minor;
    version.build = nt.build;
    version.description =
        "Windows " + std::to_string(nt.major) + "." + std::to_string(nt.minor) + "." + std::to_string(nt.build);
    return version;
}

} // namespace oxa::platform::system
