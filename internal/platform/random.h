// Random bytes from the system's random source, fit for keys. Any thread.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <span>

namespace oxa::platform {

// 0 with every byte of `bytes` filled, or the code of the system's error with `bytes` in an
// unspecified state.
result_t FillRandomBytes(std::span<std::uint8_t> bytes) noexcept;

} // namespace oxa::platform
