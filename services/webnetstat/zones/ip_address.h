// Host texts that are IP addresses. Any thread.
#pragma once

#include <array>
#include <cstdint>

namespace webnetstat {

namespace ip_family {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t IPv4 = 4;
inline constexpr std::uint32_t IPv6 = 6;
} // namespace ip_family

struct IpAddress
{
    // 0 not an address, 4 IPv4, 6 IPv6.
    std::uint32_t family = ip_family::None;
    // IPv4: the address as a number, first octet most significant.
    std::uint32_t ipv4 = 0;
    // IPv6: the 16 bytes in address order.
    std::array<std::uint8_t, 16> ipv6{};
};

// A ":" among the first six characters makes the text an IPv6 candidate (the bracketed form that
// URLs carry included), anything else an IPv4 one; text that the chosen family does not accept is
// no address, and the other family is not tried.
IpAddress ParseIpAddress(const char* host) noexcept;
// 127.0.0.0/8 and ::1.
bool IsLoopback(const IpAddress& address) noexcept;
// 169.254.0.0/16 and exactly fe80::/64.
bool IsLinkLocal(const IpAddress& address) noexcept;

} // namespace webnetstat
