// The SNTP packets of a time client: the request it sends and the one time it reads of a reply,
// the transmit timestamp. Stateless; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wz::services::time_control_internal {

inline constexpr std::size_t SntpPacketSize = 48;

using SntpPacket = std::array<std::uint8_t, SntpPacketSize>;

// Leap indicator 0, version 4, mode 3 (client); every other byte 0.
SntpPacket MakeSntpRequest() noexcept;

// The reply's transmit time in FILETIME ticks, UTC, to the whole second (the fraction is dropped).
// Seconds with the top bit set count from 1900-01-01, the others from 2036-02-07 06:28:16, where
// the 32-bit count wraps, so that a reply tells any second from 1968 to 2104. None for a reply
// that is not one packet long, or whose transmit timestamp is all zero, which means "no time".
std::optional<std::uint64_t> ReadSntpTransmitTime(std::span<const std::uint8_t> reply);

} // namespace wz::services::time_control_internal
