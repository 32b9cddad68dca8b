#include "internal/platform/os_description.h"

#include "replaceable.h"

#include <sys/utsname.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace oxa::platform {
namespace {

// No member of the NT family: descriptions of this system read "Unsupported".
constexpr std::uint32_t PosixPlatform = 0;

constexpr std::uint16_t X86 = 0;
constexpr std::uint16_t Ia64 = 6;
constexpr std::uint16_t X64 = 9;
constexpr std::uint16_t Arm64 = 12;
constexpr std::uint16_t UnknownArchitecture = 0xFFFF;

struct VersionAnswer
{
    result_t code = result::Ok;
    NtVersion version;
};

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

// A replacement stands for one system: it is asked once, the first time a version is wanted, and
// its answer holds while it is in force, as the system's answer holds for the process.
class OnceAskedVersion
{
public:
    explicit OnceAskedVersion(std::function<result_t(NtVersion&)> ask) : m_ask(std::move(ask))
    {}

    result_t Answer(NtVersion& version)
    {
        std::call_once(m_once, [this] { m_answer.code = m_ask(m_answer.version); });
        version = m_answer.version;
        return m_answer.code;
    }

private:
    std::function<result_t(NtVersion&)> m_ask;
    std::once_flag m_once;
    VersionAnswer m_answer;
};

Replaceable<result_t(NtVersion&)> g_version;
Replaceable<std::uint16_t()> g_architecture;
Replaceable<std::int32_t(std::int32_t)> g_metric;

} // namespace

result_t QueryNtVersion(NtVersion& version) noexcept
{
    if (const auto replacement = g_version.Current()) {
        return (*replacement)(version);
    }
    static const VersionAnswer System{result::Ok, NtVersion{.platformId = PosixPlatform}};
    version = System.version;
    return System.code;
}

std::uint16_t NativeProcessorArchitecture() noexcept
{
    if (const auto replacement = g_architecture.Current()) {
        return (*replacement)();
    }
    static const std::uint16_t System = [] {
        utsname names{};
        return uname(&names) == 0 ? ArchitectureOf(names.machine) : UnknownArchitecture;
    }();
    return System;
}

std::int32_t SystemMetric(std::int32_t index) noexcept
{
    if (const auto replacement = g_metric.Current()) {
        return (*replacement)(index);
    }
    return 0;
}

OsDescriptionOverride::OsDescriptionOverride(std::function<result_t(NtVersion&)> version,
                                             std::function<std::uint16_t()> architecture,
                                             std::function<std::int32_t(std::int32_t)> metric)
{
    if (version) {
        g_version.Replace([once = std::make_shared<OnceAskedVersion>(std::move(version))](NtVersion& answer) {
            return once->Answer(answer);
        });
    }
    g_architecture.Replace(std::move(architecture));
    g_metric.Replace(std::move(metric));
}

OsDescriptionOverride::~OsDescriptionOverride()
{
    g_version.Replace({});
    g_architecture.Replace({});
    g_metric.Replace({});
}

} // namespace oxa::platform
