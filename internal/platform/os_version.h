// The running system's version and description. Both can be replaced for tests. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace oxa::platform {

struct OsVersion
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    // For people: the system's name and release, e.g. "Linux 6.1.0"; empty when the system does
    // not say.
    std::string description;
};

OsVersion GetOsVersion();

// Replaces the answer of GetOsVersion until the returned object is destroyed.
class OsVersionOverride
{
public:
    explicit OsVersionOverride(std::function<OsVersion()> version);
    OsVersionOverride(const OsVersionOverride&) = delete;
    OsVersionOverride& operator=(const OsVersionOverride&) = delete;
    ~OsVersionOverride();
};

} // namespace oxa::platform
