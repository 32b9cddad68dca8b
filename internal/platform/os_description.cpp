#include "internal/platform/os_description.h"

#include "internal/platform/replaceable.h"
#include "internal/platform/system.h"

#include <memory>
#include <mutex>
#include <utility>

namespace oxa::platform {
namespace {

struct VersionAnswer
{
    result_t code = result::Ok;
    NtVersion version;
};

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
    static const VersionAnswer System = [] {
        VersionAnswer answer;
        answer.code = system::QueryNtVersion(answer.version);
        return answer;
    }();
    version = System.version;
    return System.code;
}

std::uint16_t NativeProcessorArchitecture() noexcept
{
    if (const auto replacement = g_architecture.Current()) {
        return (*replacement)();
    }
    static const std::uint16_t System = system::NativeProcessorArchitecture();
    return System;
}

std::int32_t SystemMetric(std::int32_t index) noexcept
{
    if (const auto replacement = g_metric.Current()) {
        return (*replacement)(index);
    }
    return system::SystemMetric(index);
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
