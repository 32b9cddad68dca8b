// The client process and the server address of a pipeline connection, and the address as text,
// for the filters that report them to their analyzers, approvals and events. Free functions over
// the host's connection object; they keep no reference beyond the call. Any thread.
#pragma once

#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/connection.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wz::http {

enum class ConnectionKind : std::uint32_t
{
    Ipv4 = 1,
    // Every family but IPv4, an unknown one included.
    Other = 2,
};

struct ConnectionInfo
{
    oxa::string8_t address;
    ConnectionKind kind = ConnectionKind::Ipv4;
};

// Room for the longest address text, "[", eight groups, a scope and a port included.
inline constexpr std::size_t AddressTextCapacity = 65;

// Throw CheckResultFailedException with the host's code when the connection fails.
ClientProcessInfo ExtractProcessInfo(traffic_processing::protocollers::http::IHttpConnection* connection);
SocketAddress ExtractHostAddress(traffic_processing::protocollers::http::IHttpConnection* connection);

// Sets `text` to the address: IPv4 as "a.b.c.d[:port]", IPv6 as below; any other family gives an
// empty text and 0. Answers the length written, or a negative value when the text did not fit, in
// which case, as when nothing was written, `text` keeps what it held.
int AddressToString(const SocketAddress& address, oxa::string8_t& text);

// Write into `buffer` and answer the length, or a negative value when a piece does not fit; the
// buffer then holds what fitted before it. `address` has its first octet in the most significant
// byte.
int FormatIpv4Address(std::uint32_t address, std::uint16_t port, std::span<char> buffer);
// `address` is the 128-bit number, least significant byte first. The first run of two or more zero
// groups is compressed, a dotted IPv4 tail is written for mapped, compatible and ISATAP forms, the
// scope follows "%", and a port puts the address in brackets.
int FormatIpv6Address(const std::array<std::uint8_t, 16>& address, std::uint32_t scope, std::uint16_t port,
                      std::span<char> buffer);

// The server address as text and its kind. Releases `connection` before it returns; throws as
// ExtractHostAddress.
ConnectionInfo ExtractConnectionInfo(oxa::objptr_t<traffic_processing::protocollers::http::IHttpConnection> connection);

} // namespace wz::http
