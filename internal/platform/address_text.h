// Socket addresses from text, as the Windows Sockets parser reads them on every system: IPv4 in
// the dotted forms of inet_aton ("127.1", "0x7f.0.0.1", "3221225985") with an optional ":port", and
// IPv6 with an optional "%scope", bracketed with an optional ":port" ("[::1]:443"). Any thread.
#pragma once

#include <array>
#include <cstdint>

namespace oxa::platform {

enum class AddressFamily
{
    IPv4,
    IPv6,
};

struct SocketAddress
{
    AddressFamily family = AddressFamily::IPv4;
    // In network order: the first 4 bytes of an IPv4 address, all 16 of an IPv6 one.
    std::array<std::uint8_t, 16> bytes{};
    std::uint16_t port = 0;
    std::uint32_t scopeId = 0;
};

// True with `address` filled when `text` is an address of `family`; the other family is not
// tried.
bool ParseAddressText(const char* text, AddressFamily family, SocketAddress& address) noexcept;

} // namespace oxa::platform
