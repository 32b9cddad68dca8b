#include "internal/platform/address_text.h"

#include "winsock_session.h"

#include <winsock2.h>
// Needs the types of winsock2.h.
#include <ws2tcpip.h>

#include <cstring>
#include <new>
#include <string>

namespace oxa::platform {
namespace {

constexpr std::size_t Ipv4Size = 4;
constexpr std::size_t Ipv6Size = 16;

// The system's parser writes the address it reads into a buffer that it may not change, so it gets
// its own copy of the text.
bool ParseWithSystem(const char* text, int family, sockaddr_storage& parsed, int size) noexcept
{
    const windows::WinsockSession session;
    if (!session.IsStarted()) {
        return false;
    }
    try {
        std::string copy(text);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the parser takes every family as one type
        return ::WSAStringToAddressA(copy.data(), family, nullptr, reinterpret_cast<sockaddr*>(&parsed), &size) == 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ParseIpv4Address(const char* text, SocketAddress& address) noexcept
{
    sockaddr_storage parsed{};
    if (!ParseWithSystem(text, AF_INET, parsed, sizeof(sockaddr_in))) {
        return false;
    }
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, &parsed, sizeof(ipv4));
    SocketAddress result;
    result.family = AddressFamily::IPv4;
    std::memcpy(result.bytes.data(), &ipv4.sin_addr, Ipv4Size);
    result.port = ntohs(ipv4.sin_port);
    address = result;
    return true;
}

bool ParseIpv6Address(const char* text, SocketAddress& address) noexcept
{
    sockaddr_storage parsed{};
    if (!ParseWithSystem(text, AF_INET6, parsed, sizeof(sockaddr_in6))) {
        return false;
    }
    sockaddr_in6 ipv6{};
    std::memcpy(&ipv6, &parsed, sizeof(ipv6));
    SocketAddress result;
    result.family = AddressFamily::IPv6;
    std::memcpy(result.bytes.data(), &ipv6.sin6_addr, Ipv6Size);
    result.port = ntohs(ipv6.sin6_port);
    result.scopeId = ipv6.sin6_scope_id;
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
