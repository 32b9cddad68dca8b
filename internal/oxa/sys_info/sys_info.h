// Facts about the running system that components ask for. Any thread.
#pragma once

#include "oxa/result.h"

#include <cstdint>

namespace oxa::sys_info {

// The time since the system started, in 100-ns units.
result_t GetUptime(std::uint64_t& uptime) noexcept;

// The system's version as one word: major x 65536 + minor (0x60002 for 6.2). Read once per module
// and kept, so every caller sees the same word.
std::uint32_t GetWindowsVersionWord();

} // namespace oxa::sys_info
