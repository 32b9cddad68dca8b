#include "internal/platform/udp.h"
#include "tests/support/udp_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace {

using oxa::platform::AddressFamily;
using oxa::platform::ExchangeUdp;
using oxa::platform::SocketAddress;
using oxa::platform::UdpOutcome;
using wz::test::UdpPeer;

// Long enough that a peer on loopback always answers within it.
constexpr std::uint64_t PatientMicroseconds = 10'000'000;
constexpr std::uint64_t ShortMicroseconds = 20'000;
constexpr std::size_t ReplyBuffer = 48;
constexpr std::array<std::uint8_t, 4> Request{0x23, 1, 2, 3};

SocketAddress LoopbackAddress(std::uint16_t port)
{
    SocketAddress address;
    address.family = AddressFamily::IPv4;
    address.bytes = {127, 0, 0, 1};
    address.port = port;
    return address;
}

std::vector<std::uint8_t> Counting(std::size_t size, std::uint8_t first)
{
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

struct Exchange
{
    UdpOutcome outcome = UdpOutcome::NoReply;
    std::vector<std::uint8_t> reply;
    std::size_t replySize = 0;
};

// Runs one exchange with the peer at `port` on a thread of its own, so that the test can play the
// server meanwhile.
std::future<Exchange> StartExchange(std::uint16_t port, std::uint64_t timeoutMicroseconds)
{
    return std::async(std::launch::async, [port, timeoutMicroseconds] {
        Exchange exchange;
        exchange.reply.assign(ReplyBuffer, 0);
        exchange.outcome =
            ExchangeUdp(LoopbackAddress(port), Request, exchange.reply, timeoutMicroseconds, exchange.replySize);
        return exchange;
    });
}

struct Reply
{
    std::string name;
    std::size_t size;
};

void PrintTo(const Reply& reply, std::ostream* out)
{
    *out << reply.name;
}

class UdpReply : public testing::TestWithParam<Reply>
{};

TEST_P(UdpReply, IsKeptUpToTheBufferAndReportedWhole)
{
    const UdpPeer server;
    auto exchange = StartExchange(server.Port(), PatientMicroseconds);
    const UdpPeer::Datagram request = server.Receive();
    EXPECT_EQ(request.bytes, std::vector<std::uint8_t>(Request.begin(), Request.end()));
    const auto reply = Counting(GetParam().size, 1);
    server.SendTo(request.sender, reply);

    const Exchange result = exchange.get();
    ASSERT_EQ(result.outcome, UdpOutcome::Replied);
    EXPECT_EQ(result.replySize, reply.size());
    const std::size_t kept = std::min(reply.size(), ReplyBuffer);
    EXPECT_TRUE(std::equal(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(kept), result.reply.begin()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, UdpReply,
                         testing::Values(Reply{"Fitting", ReplyBuffer}, Reply{"Shorter", ReplyBuffer - 1},
                                         // Cut to the buffer, but not silently.
                                         Reply{"Longer", ReplyBuffer + 1}, Reply{"Empty", 0}),
                         [](const ::testing::TestParamInfo<Reply>& tested) { return tested.param.name; });

TEST(UdpExchange, IgnoresADatagramFromAnotherPortAndWaitsForTheServer)
{
    const UdpPeer server;
    const UdpPeer stranger;
    auto exchange = StartExchange(server.Port(), PatientMicroseconds);
    const UdpPeer::Datagram request = server.Receive();
    const auto forged = Counting(ReplyBuffer, 100);
    const auto genuine = Counting(ReplyBuffer, 1);
    stranger.SendTo(request.sender, forged);
    server.SendTo(request.sender, genuine);

    const Exchange result = exchange.get();
    ASSERT_EQ(result.outcome, UdpOutcome::Replied);
    EXPECT_EQ(result.replySize, genuine.size());
    EXPECT_EQ(result.reply, genuine);
}

TEST(UdpExchange, GivesNoReplyWhenTheServerIsSilent)
{
    const UdpPeer server;
    auto exchange = StartExchange(server.Port(), ShortMicroseconds);
    server.Receive();

    const Exchange result = exchange.get();
    EXPECT_EQ(result.outcome, UdpOutcome::NoReply);
}

TEST(UdpExchange, WaitsOutTheTimeOutOfAClosedPort)
{
    std::uint16_t closedPort = 0;
    {
        const UdpPeer gone;
        closedPort = gone.Port();
    }
    std::array<std::uint8_t, ReplyBuffer> reply{};
    std::size_t replySize = 0;
    EXPECT_EQ(ExchangeUdp(LoopbackAddress(closedPort), Request, reply, ShortMicroseconds, replySize),
              UdpOutcome::NoReply);
}

TEST(UdpExchange, RefusesAnIpv6Server)
{
    SocketAddress server = LoopbackAddress(1);
    server.family = AddressFamily::IPv6;
    std::array<std::uint8_t, ReplyBuffer> reply{};
    std::size_t replySize = 0;
    EXPECT_EQ(ExchangeUdp(server, Request, reply, ShortMicroseconds, replySize), UdpOutcome::SendFailed);
}

} // namespace
