#include "internal/oxa/sys_info/sys_info.h"

#include "internal/platform/clock.h"
#include "internal/platform/os_version.h"

#include <atomic>

namespace oxa::sys_info {
namespace {

constexpr std::uint64_t UnitsPerMillisecond = 10'000;
constexpr std::uint32_t MajorUnit = 0x10000;

// 0 until read. Threads that read it at the same time store the same word.
std::atomic<std::uint32_t> g_versionWord{0};

} // namespace

result_t GetUptime(std::uint64_t& uptime) noexcept
{
    std::uint64_t milliseconds = 0;
    if (const auto code = platform::UptimeMilliseconds(milliseconds); Failed(code)) {
        return code;
    }
    uptime = milliseconds * UnitsPerMillisecond;
    return result::Ok;
}

std::uint32_t GetWindowsVersionWord()
{
    if (const auto word = g_versionWord.load(); word != 0) {
        return word;
    }
    const auto version = platform::GetOsVersion();
    const auto word = version.major * MajorUnit + version.minor;
    g_versionWord.exchange(word);
    return word;
}

} // namespace oxa::sys_info
