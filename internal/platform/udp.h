// One request and its reply over UDP and IPv4, as a time client makes it: send one datagram, wait
// for the server's answer. Each exchange opens and closes a socket of its own. Any thread.
#pragma once

#include "internal/platform/address_text.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace oxa::platform {

// How far an exchange got.
enum class UdpOutcome : std::uint8_t
{
    Replied,
    // The system's sockets could not be started.
    StartFailed,
    SocketFailed,
    SendFailed,
    // Nothing came from the server within the time-out.
    NoReply,
    ReceiveFailed,
};

// Sends `request` to the IPv4 `server` and waits up to `timeoutMicroseconds` for a datagram from
// that address and port. Datagrams from anyone else are dropped, and the wait goes on for what is
// left of the time-out. On Replied, `replySize` is the datagram's whole size, which may exceed
// `reply`: only the first `reply.size()` bytes are kept.
UdpOutcome ExchangeUdp(const SocketAddress& server, std::span<const std::uint8_t> request,
                       std::span<std::uint8_t> reply, std::uint64_t timeoutMicroseconds,
                       std::size_t& replySize) noexcept;

} // namespace oxa::platform
