#include "internal/platform/udp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace oxa::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t Ipv4Size = 4;
// Longer than any time-out a caller gives, short enough that the deadline cannot overflow the clock.
constexpr std::uint64_t LongestWaitMicroseconds =
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::hours(24 * 365)).count();

// Closes the socket on every path out of the exchange.
class Socket
{
public:
    Socket() noexcept : m_descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP))
    {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }

    bool IsOpen() const noexcept
    {
        return m_descriptor >= 0;
    }

    int Descriptor() const noexcept
    {
        return m_descriptor;
    }

private:
    int m_descriptor;
};

sockaddr_in ToSockaddr(const SocketAddress& server) noexcept
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port);
    std::memcpy(&address.sin_addr, server.bytes.data(), Ipv4Size);
    return address;
}

timespec ToTimespec(Clock::duration left) noexcept
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    timespec timeout{};
    timeout.tv_sec = static_cast<std::time_t>(seconds.count());
    timeout.tv_nsec = static_cast<long>(nanoseconds.count());
    return timeout;
}

enum class Wait : std::uint8_t
{
    Readable,
    TimedOut,
    Failed,
};

// Waits until a datagram can be read or the deadline has passed; a signal only shortens one wait.
Wait WaitReadable(int descriptor, Clock::time_point deadline) noexcept
{
    while (true) {
        const Clock::duration left = deadline - Clock::now();
        const timespec timeout = ToTimespec(left > Clock::duration::zero() ? left : Clock::duration::zero());
        pollfd watched{};
        watched.fd = descriptor;
        watched.events = POLLIN;
        const int ready = ::ppoll(&watched, 1, &timeout, nullptr);
        if (ready > 0) {
            return Wait::Readable;
        }
        if (ready == 0) {
            return Wait::TimedOut;
        }
        if (errno != EINTR) {
            return Wait::Failed;
        }
    }
}

} // namespace

UdpOutcome ExchangeUdp(const SocketAddress& server, std::span<const std::uint8_t> request,
                       std::span<std::uint8_t> reply, std::uint64_t timeoutMicroseconds,
                       std::size_t& replySize) noexcept
{
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::microseconds(static_cast<std::int64_t>(std::min(timeoutMicroseconds, LongestWaitMicroseconds)));

    const Socket socket;
    if (!socket.IsOpen()) {
        return UdpOutcome::SocketFailed;
    }
    if (server.family != AddressFamily::IPv4) {
        return UdpOutcome::SendFailed;
    }
    // A connected socket takes datagrams from the server's address and port only: the kernel drops
    // the others, so a forged reply neither counts nor ends the wait.
    const sockaddr_in address = ToSockaddr(server);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): connect takes every family as one type
    if (::connect(socket.Descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return UdpOutcome::SendFailed;
    }
    const ssize_t sent = ::send(socket.Descriptor(), request.data(), request.size(), MSG_NOSIGNAL);
    if (sent < 0 || static_cast<std::size_t>(sent) != request.size()) {
        return UdpOutcome::SendFailed;
    }

    while (true) {
        switch (WaitReadable(socket.Descriptor(), deadline)) {
        case Wait::Readable:
            break;
        case Wait::TimedOut:
            return UdpOutcome::NoReply;
        case Wait::Failed:
            return UdpOutcome::ReceiveFailed;
        }
        // With MSG_TRUNC, Linux answers the datagram's whole size even where it is cut to the
        // buffer, so a reply one byte too long is not taken for one of the right size.
        const ssize_t received = ::recv(socket.Descriptor(), reply.data(), reply.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (received >= 0) {
            replySize = static_cast<std::size_t>(received);
            return UdpOutcome::Replied;
        }
        // A datagram that was readable and then dropped (a bad checksum) leaves the wait to go on,
        // and so does a "port unreachable" that anyone on the path may send: a closed port gets the
        // same time-out as a silent server.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED) {
            return UdpOutcome::ReceiveFailed;
        }
    }
}

} // namespace oxa::platform
