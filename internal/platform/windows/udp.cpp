#include "internal/platform/udp.h"

#include "winsock_session.h"

#include <winsock2.h>
// Needs the types of winsock2.h.
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

namespace oxa::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t Ipv4Size = 4;
// More than the largest payload an IPv4 datagram can carry, so a datagram read into it is never cut
// and its size is its whole size.
constexpr std::size_t LargestDatagram = 65536;
// Longer than any time-out a caller gives, short enough that the deadline cannot overflow the clock
// and the seconds fit the wait's 32-bit field.
constexpr std::uint64_t LongestWaitMicroseconds =
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::hours(24 * 365)).count();

// Closes the socket on every path out of the exchange.
class Socket
{
public:
    Socket() noexcept : m_socket(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP))
    {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket()
    {
        if (m_socket != INVALID_SOCKET) {
            ::closesocket(m_socket);
        }
    }

    bool IsOpen() const noexcept
    {
        return m_socket != INVALID_SOCKET;
    }

    SOCKET Handle() const noexcept
    {
        return m_socket;
    }

private:
    SOCKET m_socket;
};

sockaddr_in ToSockaddr(const SocketAddress& server) noexcept
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port);
    std::memcpy(&address.sin_addr, server.bytes.data(), Ipv4Size);
    return address;
}

timeval ToTimeval(Clock::duration left) noexcept
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(left - seconds);
    timeval timeout{};
    timeout.tv_sec = static_cast<long>(seconds.count());
    timeout.tv_usec = static_cast<long>(microseconds.count());
    return timeout;
}

enum class Wait : std::uint8_t
{
    Readable,
    TimedOut,
    Failed,
};

// Waits until a datagram can be read or the deadline has passed.
Wait WaitReadable(SOCKET socket, Clock::time_point deadline) noexcept
{
    const Clock::duration left = deadline - Clock::now();
    timeval timeout = ToTimeval(left > Clock::duration::zero() ? left : Clock::duration::zero());
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // The first argument is there for other systems' sake; Windows Sockets ignore it.
    const int ready = ::select(0, &readable, nullptr, nullptr, &timeout);
    if (ready > 0) {
        return Wait::Readable;
    }
    return ready == 0 ? Wait::TimedOut : Wait::Failed;
}

bool IsWorthWaitingOn(int error) noexcept
{
    // A datagram that was readable and then dropped leaves the wait to go on, and so does a "port
    // unreachable" that anyone on the path may send (reported as a reset of the connection): a
    // closed port gets the same time-out as a silent server.
    return error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAECONNREFUSED;
}

} // namespace

UdpOutcome ExchangeUdp(const SocketAddress& server, std::span<const std::uint8_t> request,
                       std::span<std::uint8_t> reply, std::uint64_t timeoutMicroseconds,
                       std::size_t& replySize) noexcept
{
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::microseconds(static_cast<std::int64_t>(std::min(timeoutMicroseconds, LongestWaitMicroseconds)));

    const windows::WinsockSession session;
    if (!session.IsStarted()) {
        return UdpOutcome::StartFailed;
    }
    const Socket socket;
    if (!socket.IsOpen()) {
        return UdpOutcome::SocketFailed;
    }
    if (server.family != AddressFamily::IPv4 || request.size() > LargestDatagram) {
        return UdpOutcome::SendFailed;
    }
    // Reads that find nothing after all come back at once instead of outlasting the time-out.
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket.Handle(), static_cast<long>(FIONBIO), &nonBlocking) != 0) {
        return UdpOutcome::SocketFailed;
    }
    // A connected socket takes datagrams from the server's address and port only: the system drops
    // the others, so a forged reply neither counts nor ends the wait.
    const sockaddr_in address = ToSockaddr(server);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): connect takes every family as one type
    if (::connect(socket.Handle(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return UdpOutcome::SendFailed;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes go out as the system's char
    const int sent =
        ::send(socket.Handle(), reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0);
    if (sent < 0 || static_cast<std::size_t>(sent) != request.size()) {
        return UdpOutcome::SendFailed;
    }

    // Windows cuts a datagram longer than the buffer and does not say by how much; read into room
    // for any datagram to learn its whole size.
    std::vector<std::uint8_t> datagram;
    try {
        datagram.resize(LargestDatagram);
    } catch (const std::bad_alloc&) {
        return UdpOutcome::ReceiveFailed;
    }
    while (true) {
        switch (WaitReadable(socket.Handle(), deadline)) {
        case Wait::Readable:
            break;
        case Wait::TimedOut:
            return UdpOutcome::NoReply;
        case Wait::Failed:
            return UdpOutcome::ReceiveFailed;
        }
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes come in as the system's char
        const int received =
            ::recv(socket.Handle(), reinterpret_cast<char*>(datagram.data()), static_cast<int>(datagram.size()), 0);
        if (received >= 0) {
            replySize = static_cast<std::size_t>(received);
            std::copy_n(datagram.begin(), std::min(replySize, reply.size()), reply.begin());
            return UdpOutcome::Replied;
        }
        if (!IsWorthWaitingOn(::WSAGetLastError())) {
            return UdpOutcome::ReceiveFailed;
        }
    }
}

} // namespace oxa::platform
