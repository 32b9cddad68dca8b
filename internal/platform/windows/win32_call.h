// The two idioms of every call into Windows here: the code of the error that the system just
// reported, and a function looked up by name at run time. Any thread.
#pragma once

#include "internal/platform/win32_error.h"

#include <windows.h>

namespace oxa::platform::windows {

// The code of the error that the calling thread's last failed call left; a failure that left no
// error behind is still a failure, answered with `fallback`.
inline result_t LastErrorCode(result_t fallback = result::UnspecifiedPlatformError) noexcept
{
    const result_t code = ResultCodeFromWin32Error(::GetLastError());
    return Failed(code) ? code : fallback;
}

// The function that `module` exports as `name`, typed as its caller knows it; null when the module
// has no such export. The untyped address becomes the function by way of the generic function type,
// so the compiler does not compare two unrelated signatures.
template <typename Function>
Function* LookUp(HMODULE module, const char* name) noexcept
{
    if (module == nullptr) {
        return nullptr;
    }
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): an export is typed by its caller
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
}

} // namespace oxa::platform::windows
