// Result codes: the only way a failure crosses an interface. Zero and positive values are
// success; negative values are failures.
#pragma once

#include <cstdint>

namespace oxa {

using result_t = std::int32_t;

// The values are fixed by the binary interface; the casts keep the familiar hexadecimal form.
namespace result {
inline constexpr result_t Ok = 0;
inline constexpr result_t False = 1;
inline constexpr result_t NotImplemented = static_cast<result_t>(0x80000043U);
inline constexpr result_t FileNotFound = static_cast<result_t>(0x80010102U);
inline constexpr result_t UnspecifiedPlatformError = static_cast<result_t>(0x80010100U);
inline constexpr result_t SymbolNotFound = static_cast<result_t>(0x80010107U);
} // namespace result

constexpr bool Succeeded(result_t code) noexcept
{
    return code >= 0;
}

constexpr bool Failed(result_t code) noexcept
{
    return code < 0;
}

} // namespace oxa
