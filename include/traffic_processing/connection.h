// The two ends of a pipeline connection: the client process and the server's address, as the
// host's connection objects give them.
#pragma once

#include "oxa/object.h"

#include <cstddef>
#include <cstdint>

namespace wz::http {

// Both words are 0 until the host fills them.
struct ClientProcessInfo
{
    std::uint32_t processId = 0;
    // The host's; the module does not read it.
    std::uint32_t reserved = 0;
};

enum class AddressFamily : std::uint32_t
{
    Ipv4 = 4,
    Ipv6 = 6,
};

// The server end, in the host's 28-byte layout; multi-byte values are unsigned and in the
// machine's order. IPv4: bytes 0-3 the address, whose most significant byte is the first octet;
// bytes 4-5 the port. IPv6: bytes 0-15 the address as one 128-bit number, least significant byte
// first, so that its most significant 16 bits are the first group of the text; bytes 16-19 the
// scope ID; bytes 20-21 the port. A port or scope of 0 means none.
struct SocketAddress
{
    std::uint8_t data[24] = {};
    AddressFamily family{};
};

static_assert(sizeof(SocketAddress) == 28);
static_assert(offsetof(SocketAddress, family) == 24);

} // namespace wz::http

namespace traffic_processing::protocollers::http {

struct IHttpConnection : oxa::IObject
{
    // Slot 3: the client process of the connection.
    virtual oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept = 0;
    // Slot 4: the server's address.
    virtual oxa::result_t GetServerAddress(wz::http::SocketAddress* address) noexcept = 0;
};

} // namespace traffic_processing::protocollers::http
