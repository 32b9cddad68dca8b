// How Windows error numbers and HRESULTs become result codes. Plain arithmetic on the numbers, so
// every backend and every test can use it.
#pragma once

#include "oxa/result.h"

#include <cstdint>

namespace oxa::platform {

// The result code of a Windows error number (as GetLastError gives it) or of an HRESULT.
result_t ResultCodeFromWin32Error(std::uint32_t error) noexcept;

} // namespace oxa::platform
