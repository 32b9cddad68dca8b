/*
 * Classifies a host text as an IPv4 address, an IPv6 address or neither, and tests parsed
 * addresses against the loopback and link-local ranges. ParseIpAddress picks the family by a quick
 * look for a colon and leaves the real parsing to the platform; the two tests then work on the
 * number or the bytes it stored, and answer false for a text that was no address.
 */
#include "services/webnetstat/zones/ip_address.h"

#include "internal/platform/address_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace webnetstat {
namespace {

using oxa::platform::AddressFamily;

// How far into the text a colon makes it an IPv6 candidate ("[fe80:" and "fe80::" reach it).
constexpr std::size_t Ipv6MarkWindow = 6;
constexpr unsigned BitsPerByte = 8;
constexpr std::size_t Ipv4Size = 4;
constexpr std::uint32_t Ipv4LoopbackNetwork = 0x7F;
constexpr unsigned Ipv4LoopbackShift = 24;
constexpr std::uint32_t Ipv4LinkLocalNetwork = 0xA9FE;
constexpr unsigned Ipv4LinkLocalShift = 16;
constexpr std::array<std::uint8_t, 16> Ipv6Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<std::uint8_t, 8> Ipv6LinkLocalNetwork{0xFE, 0x80, 0, 0, 0, 0, 0, 0};

// The NUL test stops the scan inside texts shorter than the window, so "::1" is read no further
// than its end.
bool LooksLikeIpv6(const char* host) noexcept
{
    for (std::size_t index = 0; index < Ipv6MarkWindow && host[index] != '\0'; ++index) {
        if (host[index] == ':') {
            return true;
        }
    }
    return false;
}

} // namespace

IpAddress ParseIpAddress(const char* host) noexcept
{
    IpAddress result;
    if (host == nullptr) {
        return result;
    }
    const bool ipv6 = LooksLikeIpv6(host);
    oxa::platform::SocketAddress address;
    if (!oxa::platform::ParseAddressText(host, ipv6 ? AddressFamily::IPv6 : AddressFamily::IPv4, address)) {
        return result;
    }
    if (ipv6) {
        result.family = ip_family::IPv6;
        result.ipv6 = address.bytes;
        return result;
    }
    result.family = ip_family::IPv4;
    for (std::size_t index = 0; index < Ipv4Size; ++index) {
        result.ipv4 = (result.ipv4 << BitsPerByte) | address.bytes[index];
    }
    return result;
}

bool IsLoopback(const IpAddress& address) noexcept
{
    switch (address.family) {
    case ip_family::IPv4:
        return address.ipv4 >> Ipv4LoopbackShift == Ipv4LoopbackNetwork;
    case ip_family::IPv6:
        return address.ipv6 == Ipv6Loopback;
    default:
        return false;
    }
}

bool IsLinkLocal(const IpAddress& address) noexcept
{
    switch (address.family) {
    case ip_family::IPv4:
        return address.ipv4 >> Ipv4LinkLocalShift == Ipv4LinkLocalNetwork;
    case ip_family::IPv6:
        // Compares the first eight bytes only: fe80::1 matches, fe80:0:0:1::1 does not, because
        // its eighth byte is 1.
        return std::equal(Ipv6LinkLocalNetwork.begin(), Ipv6LinkLocalNetwork.end(), address.ipv6.begin());
    default:
        return false;
    }
}

} // namespace webnetstat
