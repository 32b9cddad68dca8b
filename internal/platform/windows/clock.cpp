#include "internal/platform/clock.h"

#include "internal/platform/system.h"
#include "win32_call.h"

#include <windows.h>

namespace oxa::platform::system {
namespace {

constexpr unsigned BitsPerDword = 32;

using TickCount64Function = ULONGLONG WINAPI();

// Windows XP has no 64-bit tick count; there the 32-bit one serves, which wraps after 49.7 days.
TickCount64Function* FindTickCount64() noexcept
{
    return windows::LookUp<TickCount64Function>(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64");
}

} // namespace

filetime_t SystemTime() noexcept
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (filetime_t{now.dwHighDateTime} << BitsPerDword) | now.dwLowDateTime;
}

result_t UptimeMilliseconds(std::uint64_t& milliseconds) noexcept
{
    // Looked up once: the answer, found or not, holds for the process.
    static TickCount64Function* const TickCount64 = FindTickCount64();
    milliseconds = TickCount64 != nullptr ? TickCount64() : GetTickCount();
    return result::Ok;
}

} // namespace oxa::platform::system
