/*
 * Drives TimeControlNtp against a UDP socket on loopback that the test itself plays as the server.
 * Each scripted case runs the source on another thread, checks the request it sent, sends back
 * prepared bytes and compares the time that comes out, or its absence. The cases cover the two NTP
 * eras, replies of the wrong length, silence and a reply from a stranger's port. A separate test
 * feeds addresses that must be refused before anything is sent.
 */
#include "internal/oxa/datetime/date_time.h"
#include "services/time_control/ntp/time_control_ntp.h"
#include "tests/support/udp_peer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wz::services::time_control_internal::TimeControlNtp;
using wz::test::UdpPeer;

constexpr std::size_t PacketSize = 48;
// The transmit timestamp fills the last eight bytes of the packet: seconds in bytes 40 to 43,
// fraction in 44 to 47, both big-endian.
constexpr std::size_t TransmitAt = 40;
// Long enough that a peer on loopback always answers within it.
constexpr std::uint32_t PatientMs = 10'000;
// For cases where no answer can come: the source waits the whole timeout there, so it is kept
// short.
constexpr std::uint32_t ShortMs = 20;

// Expected times are built from calendar fields, not from NTP seconds, so a mistake in the era
// arithmetic under test is not repeated in the expectation.
std::uint64_t Utc(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour = 0,
                  std::uint16_t minute = 0, std::uint16_t second = 0)
{
    oxa::datetime::SystemTime fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    oxa::datetime::DateTime time;
    oxa::datetime::SystemTimeToFileTime(fields, time);
    return time.ticks;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t index = 0; index < sizeof(value); ++index) {
        // The highest byte goes first: for four bytes the shifts are 24, 16, 8 and 0, so
        // 0x80000000 is stored as 80 00 00 00.
        bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * (sizeof(value) - 1 - index)));
    }
}

// A reply of `size` bytes whose other fields are all set, so that reading any of them would show.
std::vector<std::uint8_t> Reply(std::uint32_t seconds, std::uint32_t fraction, std::size_t size = PacketSize)
{
    // One byte longer than a packet, so that the 49-byte reply also ends in filler. The resize
    // below only cuts: a size above 49 would be padded with zeros instead.
    std::vector<std::uint8_t> bytes(PacketSize + 1, 0xA5);
    PutBigEndian(bytes, TransmitAt, seconds);
    PutBigEndian(bytes, TransmitAt + 4, fraction);
    bytes.resize(size);
    return bytes;
}

// The cases fill these fields by position, so their order matters. A case that leaves out the
// address gets loopback.
struct Script
{
    std::string name;
    // Empty for a server that stays silent.
    std::optional<std::vector<std::uint8_t>> reply;
    std::uint32_t timeoutMs = PatientMs;
    // What a stranger sends from another port before the server answers; none when empty.
    std::vector<std::uint8_t> forged;
    // The time GetTime must give, or nothing when it must answer false.
    std::optional<std::uint64_t> time;
    std::string address = "127.0.0.1";
};

void PrintTo(const Script& script, std::ostream* out)
{
    *out << script.name;
}

wz::time_control::NtpServerSettings Loopback(std::uint16_t port, std::uint32_t timeoutMs,
                                             const std::string& address = "127.0.0.1")
{
    wz::time_control::NtpServerSettings settings;
    settings.ntpServerIp = address.c_str();
    settings.ntpServerPort = port;
    settings.serverResponseTimeoutMs = timeoutMs;
    return settings;
}

class ScriptedServer : public testing::TestWithParam<Script>
{};

TEST_P(ScriptedServer, AnswersTheTransmitTimeOfAWholeTrueReply)
{
    const Script& script = GetParam();
    const UdpPeer server;
    const UdpPeer stranger;
    TimeControlNtp source(Loopback(server.Port(), script.timeoutMs, script.address));
    // GetTime blocks until a reply or the timeout, so it runs on its own thread while this one
    // acts as the server.
    auto asked = std::async(std::launch::async, [&source] {
        std::uint64_t time = 0;
        const bool answered = source.GetTime(time);
        return answered ? std::optional<std::uint64_t>(time) : std::nullopt;
    });

    const UdpPeer::Datagram request = server.Receive();
    std::vector<std::uint8_t> expectedRequest(PacketSize, 0);
    expectedRequest[0] = 0x23;
    EXPECT_EQ(request.bytes, expectedRequest);
    // The forged reply goes out first, so a source that took the first datagram to arrive would
    // answer 2020 where the case expects the server's 2040.
    if (!script.forged.empty()) {
        stranger.SendTo(request.sender, script.forged);
    }
    if (script.reply) {
        server.SendTo(request.sender, *script.reply);
    }

    const std::optional<std::uint64_t> time = asked.get();
    EXPECT_EQ(time, script.time);
}

// Seconds with the top bit set count from 1900, and smaller values have 2^32 added first. So
// 3,786,825,600 is 2020-01-01, while 123,010,304 becomes 4,417,977,600 and gives 2040-01-01. The
// first second after the wrap carries a fraction of 1 because an all-zero timestamp means no time.
INSTANTIATE_TEST_SUITE_P(
    Replies, ScriptedServer,
    testing::Values(Script{"Year2020", Reply(3'786'825'600, 0), PatientMs, {}, Utc(2020, 1, 1)},
                    // The fraction is dropped, not rounded.
                    Script{"Year2020WithAFraction", Reply(3'786'825'600, 0xFFFFFFFF), PatientMs, {}, Utc(2020, 1, 1)},
                    Script{"LastSecondBeforeTheWrap", Reply(0xFFFFFFFF, 0), PatientMs, {}, Utc(2036, 2, 7, 6, 28, 15)},
                    // Seconds with the top bit clear count from the wrap.
                    Script{"FirstSecondAfterTheWrap", Reply(0, 1), PatientMs, {}, Utc(2036, 2, 7, 6, 28, 16)},
                    Script{"Year2040", Reply(123'010'304, 0), PatientMs, {}, Utc(2040, 1, 1)},
                    Script{"EarliestSecond", Reply(0x80000000, 0), PatientMs, {}, Utc(1968, 1, 20, 3, 14, 8)},
                    Script{"LatestSecond", Reply(0x7FFFFFFF, 0), PatientMs, {}, Utc(2104, 2, 26, 9, 42, 23)},
                    // All zero: the server has no time.
                    Script{"ZeroTimestamp", Reply(0, 0), PatientMs, {}, std::nullopt},
                    Script{"ShortReply", Reply(3'786'825'600, 0, PacketSize - 1), PatientMs, {}, std::nullopt},
                    Script{"LongReply", Reply(3'786'825'600, 0, PacketSize + 1), PatientMs, {}, std::nullopt},
                    Script{"Silence", std::nullopt, ShortMs, {}, std::nullopt},
                    // The address is read as the system reads dotted text.
                    Script{"ShortDottedAddress", Reply(3'786'825'600, 0), PatientMs, {}, Utc(2020, 1, 1), "127.1"},
                    Script{"ForgedReplyFirst", Reply(123'010'304, 0), PatientMs, Reply(3'786'825'600, 0),
                           Utc(2040, 1, 1)}),
    [](const ::testing::TestParamInfo<Script>& tested) { return tested.param.name; });

// The address is the system's dotted IPv4 text alone: the port comes from its own setting.
TEST(TimeControlNtp, SendsNothingForAnAddressThatIsNotDottedIpv4)
{
    const UdpPeer server;
    const std::string port = std::to_string(server.Port());
    // The entry with a port names the very port the server listens on, so it is refused for its
    // form and not for leading elsewhere.
    for (const std::string& address : {std::string(), std::string("localhost"), std::string("::1"), "127.0.0.1:" + port,
                                       std::string("127.0.0.256")}) {
        TimeControlNtp source(Loopback(server.Port(), ShortMs, address));
        std::uint64_t time = 0;
        EXPECT_FALSE(source.GetTime(time)) << '"' << address << '"';
        EXPECT_FALSE(server.HasPending()) << '"' << address << '"';
    }
}

} // namespace
