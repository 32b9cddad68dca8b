// A UDP socket of the test's own on 127.0.0.1, on a port the system picks: it plays a server that
// answers from a script, a stranger that sends from another port, or a client that asks a real
// server. A receive that waits in vain gives up after a while, so that a broken exchange fails its
// test instead of hanging it. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace wz::test {

class UdpPeer
{
public:
    // A UDP port of 127.0.0.1, where every peer and every program that the tests talk to is.
    struct Endpoint
    {
        std::uint16_t port = 0;
    };

    struct Datagram
    {
        std::vector<std::uint8_t> bytes;
        Endpoint sender;
    };

    UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;
    ~UdpPeer();

    std::uint16_t Port() const noexcept;

    // The next datagram, whole, waiting up to `patienceMs` for it; none when nothing came. A
    // datagram from an address other than 127.0.0.1 throws: it could not be answered.
    std::optional<Datagram> TryReceive(int patienceMs) const;

    // The next datagram, which must come in a while.
    Datagram Receive() const;

    // Whether a datagram waits to be received; it stays there. An empty datagram counts, and so does
    // one longer than the byte that is peeked at, which some systems report as cut.
    bool HasPending() const noexcept;

    void SendTo(Endpoint receiver, std::span<const std::uint8_t> bytes) const;

private:
    struct Socket;
    std::unique_ptr<Socket> m_socket;
};

} // namespace wz::test
