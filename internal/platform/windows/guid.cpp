#include "internal/platform/system.h"
#include "internal/platform/win32_error.h"

#include <windows.h>
// Needs the types of windows.h.
#include <objbase.h>

#include <cstring>

namespace oxa::platform::system {

// The structure's bytes in memory are the GUID's bytes: its first three groups stay little-endian.
static_assert(sizeof(GUID) == sizeof(Guid));

result_t CreateGuid(Guid& guid) noexcept
{
    GUID created{};
    if (const HRESULT answer = CoCreateGuid(&created); FAILED(answer)) {
        return ResultCodeFromWin32Error(static_cast<std::uint32_t>(answer));
    }
    std::memcpy(guid.data(), &created, sizeof(created));
    return result::Ok;
}

} // namespace oxa::platform::system
