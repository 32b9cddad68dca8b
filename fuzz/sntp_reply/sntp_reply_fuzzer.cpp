// The SNTP reply reader on any bytes, taken as a reply.
//
// Properties: only a reply of one packet's size with a transmit timestamp that is not all zero
// gives a time; that time depends on the timestamp's seconds alone, lies between 1968 and 2104,
// and is the count of seconds from 1900 (from 2036-02-07 06:28:16 for the seconds whose top bit is
// clear) that the calendar conversion must agree with.
#include "fuzz/check.h"
#include "services/time_control/ntp/sntp_packet.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using wz::fuzz::Require;
using wz::services::time_control_internal::ReadSntpTransmitTime;
using wz::services::time_control_internal::SntpPacket;
using wz::services::time_control_internal::SntpPacketSize;

constexpr std::size_t SecondsAt = 40;
constexpr std::size_t FractionAt = 44;
constexpr std::size_t TimestampEnd = 48;
constexpr std::uint64_t TicksPerSecond = 10'000'000;
// 1900-01-01 00:00 UTC in FILETIME ticks: 109,207 days after 1601-01-01.
constexpr std::uint64_t TicksOf1900 = 109'207ULL * 86'400 * TicksPerSecond;
constexpr std::uint64_t SecondsPerEra = 0x100000000;
constexpr std::uint32_t EraBit = 0x80000000;

std::uint32_t Seconds(std::span<const std::uint8_t> packet)
{
    std::uint32_t seconds = 0;
    for (std::size_t index = SecondsAt; index < FractionAt; ++index) {
        seconds = (seconds << 8) | packet[index];
    }
    return seconds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> reply(data, size);
    const auto time = ReadSntpTransmitTime(reply);
    if (size != SntpPacketSize) {
        Require(!time.has_value(), "a reply of another size gives no time");
        return 0;
    }
    const bool zero = std::all_of(reply.begin() + SecondsAt, reply.begin() + TimestampEnd,
                                  [](std::uint8_t byte) { return byte == 0; });
    Require(time.has_value() != zero, "a packet gives a time unless its transmit timestamp is all zero");
    if (!time) {
        return 0;
    }

    const std::uint32_t seconds = Seconds(reply);
    const std::uint64_t fromEpoch = (seconds & EraBit) != 0 ? seconds : seconds + SecondsPerEra;
    Require(*time == TicksOf1900 + fromEpoch * TicksPerSecond, "the calendar conversion keeps every second");
    Require(*time >= TicksOf1900 + EraBit * TicksPerSecond &&
                *time < TicksOf1900 + (SecondsPerEra + EraBit) * TicksPerSecond,
            "the time lies in the 136 years from 1968");

    // The other bytes, the fraction among them, change nothing.
    SntpPacket changed{};
    std::transform(reply.begin(), reply.end(), changed.begin(),
                   [](std::uint8_t byte) { return static_cast<std::uint8_t>(~byte); });
    std::copy(reply.begin() + SecondsAt, reply.begin() + FractionAt, changed.begin() + SecondsAt);
    std::fill(changed.begin() + FractionAt, changed.end(), std::uint8_t{0xFF});
    Require(ReadSntpTransmitTime(changed) == time, "only the transmit timestamp's seconds are read");
    return 0;
}
