// A UDP socket of the test's own on 127.0.0.1, on a port the system picks: it plays a server that
// answers from a script, a stranger that sends from another port, or a client that asks a real
// server. A receive that waits in vain gives up after a while, so that a broken exchange fails its
// test instead of hanging it. One thread.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace wz::test {

class UdpPeer
{
public:
    struct Datagram
    {
        std::vector<std::uint8_t> bytes;
        sockaddr_in sender{};
    };

    UdpPeer() : m_descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP))
    {
        if (m_descriptor < 0) {
            throw std::runtime_error("cannot create the peer's socket");
        }
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof(address);
        if (::bind(m_descriptor, AsSockaddr(&address), sizeof(address)) != 0 ||
            ::getsockname(m_descriptor, AsSockaddr(&address), &size) != 0) {
            ::close(m_descriptor);
            throw std::runtime_error("cannot bind the peer's socket to 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
    }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;
    ~UdpPeer()
    {
        ::close(m_descriptor);
    }

    std::uint16_t Port() const noexcept
    {
        return m_port;
    }

    // The next datagram, whole, waiting up to `patienceMs` for it; none when nothing came.
    std::optional<Datagram> TryReceive(int patienceMs) const
    {
        pollfd watched{};
        watched.fd = m_descriptor;
        watched.events = POLLIN;
        if (::poll(&watched, 1, patienceMs) <= 0) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> buffer(MaxDatagram);
        Datagram datagram;
        socklen_t size = sizeof(datagram.sender);
        const ssize_t received =
            ::recvfrom(m_descriptor, buffer.data(), buffer.size(), MSG_DONTWAIT, AsSockaddr(&datagram.sender), &size);
        if (received < 0) {
            return std::nullopt;
        }
        buffer.resize(static_cast<std::size_t>(received));
        datagram.bytes = std::move(buffer);
        return datagram;
    }

    // The next datagram, which must come in a while.
    Datagram Receive() const
    {
        auto datagram = TryReceive(PatienceMs);
        if (!datagram) {
            throw std::runtime_error("nothing came to the peer");
        }
        return std::move(*datagram);
    }

    // Whether a datagram waits to be received; it stays there.
    bool HasPending() const noexcept
    {
        std::uint8_t byte = 0;
        return ::recv(m_descriptor, &byte, sizeof(byte), MSG_PEEK | MSG_DONTWAIT) >= 0;
    }

    void SendTo(const sockaddr_in& receiver, std::span<const std::uint8_t> bytes) const
    {
        sockaddr_in address = receiver;
        const ssize_t sent =
            ::sendto(m_descriptor, bytes.data(), bytes.size(), 0, AsSockaddr(&address), sizeof(address));
        if (sent < 0 || static_cast<std::size_t>(sent) != bytes.size()) {
            throw std::runtime_error("the peer cannot send");
        }
    }

    static sockaddr_in Loopback(std::uint16_t port) noexcept
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

private:
    static constexpr int PatienceMs = 10'000;
    static constexpr std::size_t MaxDatagram = 65536;

    // The socket calls take every address family through the one generic type.
    static sockaddr* AsSockaddr(sockaddr_in* address) noexcept
    {
        return reinterpret_cast<sockaddr*>(address); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    }

    int m_descriptor;
    std::uint16_t m_port = 0;
};

} // namespace wz::test
