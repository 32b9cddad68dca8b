#include "internal/platform/system.h"
#include "win32_call.h"

#include <windows.h>

namespace oxa::platform::system {
namespace {

// The record's size as the system checks it, on every Windows from 2000 on.
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

// ntdll's version query answers the true version, which GetVersionEx hides from programs that do
// not declare the newer systems in their manifest.
using RtlGetVersionFunction = LONG WINAPI(OSVERSIONINFOEXW*);
using SystemInfoFunction = void WINAPI(SYSTEM_INFO*);

// A 32-bit process on 64-bit Windows sees an x86 machine through GetSystemInfo; the native
// answer exists from Windows XP on.
SystemInfoFunction* FindSystemInfo() noexcept
{
    SystemInfoFunction* const native =
        windows::LookUp<SystemInfoFunction>(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo");
    return native != nullptr ? native : &GetSystemInfo;
}

} // namespace

result_t QueryNtVersion(NtVersion& version) noexcept
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) {
        return windows::LastErrorCode();
    }
    auto* const rtlGetVersion = windows::LookUp<RtlGetVersionFunction>(ntdll, "RtlGetVersion");
    if (rtlGetVersion == nullptr) {
        return windows::LastErrorCode();
    }
    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = sizeof(record);
    if (rtlGetVersion(&record) != 0) {
        return result::UnspecifiedError;
    }
    version.major = record.dwMajorVersion;
    version.minor = record.dwMinorVersion;
    version.build = record.dwBuildNumber;
    version.platformId = record.dwPlatformId;
    version.servicePackMajor = record.wServicePackMajor;
    version.servicePackMinor = record.wServicePackMinor;
    version.suiteMask = record.wSuiteMask;
    version.productType = record.wProductType;
    return result::Ok;
}

std::uint16_t NativeProcessorArchitecture() noexcept
{
    static SystemInfoFunction* const SystemInfo = FindSystemInfo();
    SYSTEM_INFO information{};
    SystemInfo(&information);
    return information.wProcessorArchitecture;
}

std::int32_t SystemMetric(std::int32_t index) noexcept
{
    return GetSystemMetrics(index);
}

} // namespace oxa::platform::system
