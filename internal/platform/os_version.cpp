#include "internal/platform/os_version.h"

#include "internal/platform/replaceable.h"
#include "internal/platform/system.h"

#include <utility>

namespace oxa::platform {
namespace {

Replaceable<OsVersion()> g_version;

} // namespace

OsVersion GetOsVersion()
{
    if (const auto replacement = g_version.Current()) {
        return (*replacement)();
    }
    return system::GetOsVersion();
}

OsVersionOverride::OsVersionOverride(std::function<OsVersion()> version)
{
    g_version.Replace(std::move(version));
}

OsVersionOverride::~OsVersionOverride()
{
    g_version.Replace({});
}

} // namespace oxa::platform
