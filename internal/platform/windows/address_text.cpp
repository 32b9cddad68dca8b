#include "internal/platform/address_text.h"

#include <winsock2.h>
// Needs the types of winsock2.h.
#include <ws2ipdef.h>
// Needs the address types of ws2ipdef.h; it declares the address parsers without their C linkage.
extern "C" {
#include <mstcpip.h>
}

#include <cstring>

namespace oxa::platform {
namespace {

constexpr std::size_t Ipv4Size = 4;
constexpr std::size_t Ipv6Size = 16;
constexpr LONG Success = 0;

// The system's own parsers of address text, which the sockets' parser calls too. They need no
// sockets session: starting one for every address that a URL holds would make each parse a start
// and a cleanup of the sockets, which some implementations do not count safely across threads.
// Not strict, so that the dotted forms of inet_aton are read as the sockets' parser reads them.
bool ParseIpv4Address(const char* text, SocketAddress& address) noexcept
{
    IN_ADDR parsed{};
    USHORT port = 0;
    if (::RtlIpv4StringToAddressExA(text, FALSE, &parsed, &port) != Success) {
        return false;
    }
    SocketAddress result;
    result.family = AddressFamily::IPv4;
    std::memcpy(result.bytes.data(), &parsed, Ipv4Size);
    result.port = ntohs(port);
    address = result;
    return true;
}

bool ParseIpv6Address(const char* text, SocketAddress& address) noexcept
{
    IN6_ADDR parsed{};
    ULONG scope = 0;
    USHORT port = 0;
    if (::RtlIpv6StringToAddressExA(text, &parsed, &scope, &port) != Success) {
        return false;
    }
    SocketAddress result;
    result.family = AddressFamily::IPv6;
    std::memcpy(result.bytes.data(), &parsed, Ipv6Size);
    result.port = ntohs(port);
    result.scopeId = scope;
    address = result;
    return true;
}

} // namespace

bool ParseAddressText(const char* text, AddressFamily family, SocketAddress& address) noexcept
{
    if (text == nullptr) {
        return false;
    }
    return family == AddressFamily::IPv4 ? ParseIpv4Address(text, address) : ParseIpv6Address(text, address);
}

} // namespace oxa::platform
