// The 32-bit MurmurHash2 of a byte string, with the seed of the module's URL maps. Pure; any
// thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace wz::helpers {

// MurmurHash2 with multiplier 0x5BD1E995 and the seed 0xC70F6907 xor the length; the bytes are
// read as little-endian words, so the value is the same on every platform.
std::uint32_t MurmurHash2(std::string_view bytes) noexcept;

} // namespace wz::helpers
