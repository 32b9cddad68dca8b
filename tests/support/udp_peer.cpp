#include "tests/support/udp_peer.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace wz::test {
namespace {

constexpr int PatienceMs = 10'000;
constexpr std::size_t MaxDatagram = 65536;

boost::asio::ip::udp::endpoint Loopback(std::uint16_t port) noexcept
{
    return {boost::asio::ip::address_v4::loopback(), port};
}

} // namespace

// The socket waits through its own context, which only this peer's one thread runs.
struct UdpPeer::Socket
{
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket{io};
    std::uint16_t port = 0;
};

UdpPeer::UdpPeer() : m_socket(std::make_unique<Socket>())
{
    boost::system::error_code error;
    if (m_socket->socket.open(boost::asio::ip::udp::v4(), error)) {
        throw std::runtime_error("cannot create the peer's socket: " + error.message());
    }
    if (!m_socket->socket.bind(Loopback(0), error)) {
        m_socket->port = m_socket->socket.local_endpoint(error).port();
    }
    if (error) {
        throw std::runtime_error("cannot bind the peer's socket to 127.0.0.1: " + error.message());
    }
}

UdpPeer::~UdpPeer() = default;

std::uint16_t UdpPeer::Port() const noexcept
{
    return m_socket->port;
}

std::optional<UdpPeer::Datagram> UdpPeer::TryReceive(int patienceMs) const
{
    std::vector<std::uint8_t> buffer(MaxDatagram);
    boost::asio::ip::udp::endpoint sender;
    std::optional<std::size_t> received;
    m_socket->socket.async_receive_from(boost::asio::buffer(buffer), sender,
                                        [&received](const boost::system::error_code& error, std::size_t size) {
                                            if (!error) {
                                                received = size;
                                            }
                                        });
    m_socket->io.restart();
    m_socket->io.run_for(std::chrono::milliseconds(patienceMs));
    // A receive still waiting gives up, and its handler runs while the buffer is still here.
    boost::system::error_code ignored;
    // A receive that can no longer be cancelled has ended by itself.
    // NOLINTNEXTLINE(bugprone-unused-return-value): the code, also in `ignored`, changes nothing here
    m_socket->socket.cancel(ignored);
    m_socket->io.restart();
    m_socket->io.run();
    if (!received) {
        return std::nullopt;
    }
    if (sender.address() != boost::asio::ip::address_v4::loopback()) {
        throw std::runtime_error("the peer got a datagram from " + sender.address().to_string());
    }
    buffer.resize(*received);
    return Datagram{std::move(buffer), Endpoint{sender.port()}};
}

UdpPeer::Datagram UdpPeer::Receive() const
{
    auto datagram = TryReceive(PatienceMs);
    if (!datagram) {
        throw std::runtime_error("nothing came to the peer");
    }
    return std::move(*datagram);
}

bool UdpPeer::HasPending() const noexcept
{
    boost::system::error_code error;
    if (m_socket->socket.non_blocking(true, error)) {
        return false;
    }
    std::uint8_t byte = 0;
    m_socket->socket.receive(boost::asio::buffer(&byte, sizeof(byte)), boost::asio::socket_base::message_peek, error);
    boost::system::error_code ignored;
    // The peer's own receives wait through Asio, which does not depend on the socket's mode.
    // NOLINTNEXTLINE(bugprone-unused-return-value): the code, also in `ignored`, changes nothing here
    m_socket->socket.non_blocking(false, ignored);
    return !error || error == boost::asio::error::message_size;
}

void UdpPeer::SendTo(Endpoint receiver, std::span<const std::uint8_t> bytes) const
{
    boost::system::error_code error;
    const std::size_t sent =
        m_socket->socket.send_to(boost::asio::buffer(bytes.data(), bytes.size()), Loopback(receiver.port), 0, error);
    if (error || sent != bytes.size()) {
        throw std::runtime_error("the peer cannot send");
    }
}

} // namespace wz::test
