/*
 * Builds the request a time client sends and turns a server's reply into ticks. The transmit
 * seconds go from big-endian bytes to a count from 1900, then to a day number, a calendar date and
 * a time of day, which SystemTimeToFileTime joins into one value. Nothing is kept between calls.
 */
#include "services/time_control/ntp/sntp_packet.h"

#include "internal/oxa/datetime/date_time.h"

#include <algorithm>

namespace wz::services::time_control_internal {
namespace {

constexpr std::uint8_t ClientRequest = 0x23;
constexpr std::size_t TransmitSecondsAt = 40;
constexpr std::size_t TimestampSize = 8;
constexpr unsigned BitsPerByte = 8;
constexpr std::uint32_t EraBit = 0x80000000;
// Seconds from 1900-01-01 to the start of era 1, 2036-02-07 06:28:16.
constexpr std::uint64_t SecondsPerEra = 0x100000000;

constexpr std::uint64_t SecondsPerMinute = 60;
constexpr std::uint64_t SecondsPerHour = 3600;
constexpr std::uint64_t HoursPerDay = 24;
constexpr std::uint64_t SecondsPerDay = 86'400;
constexpr std::uint64_t MinutesPerHour = 60;
// The Julian day number of 1900-01-01.
constexpr std::int64_t JulianDayOf1900 = 2'415'021;

// Needs at least four bytes, since first() has no answer for a shorter span; bytes past the fourth
// are ignored.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes) noexcept
{
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes.first(sizeof(value))) {
        value = (value << BitsPerByte) | byte;
    }
    return value;
}

struct CalendarDate
{
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
};

// The Gregorian date of a Julian day number (Fliegel and Van Flandern's integer algorithm).
CalendarDate GregorianOfJulianDay(std::int64_t julianDay) noexcept
{
    // Day 2'439'876 gives n = 68 (centuries), i = 67 (years within the century) and j = 11, hence
    // 1968-01-20. The divisions must truncate and keep this order, because l is reused with a new
    // meaning at each step.
    std::int64_t l = julianDay + 68'569;
    const std::int64_t n = 4 * l / 146'097;
    l -= (146'097 * n + 3) / 4;
    const std::int64_t i = 4000 * (l + 1) / 1'461'001;
    l = l - 1461 * i / 4 + 31;
    const std::int64_t j = 80 * l / 2447;
    CalendarDate date;
    date.day = l - 2447 * j / 80;
    // The inner year starts in March: j of 11 or 12 makes l 1, which turns the month into January
    // or February and moves the year on by one.
    l = j / 11;
    date.month = j + 2 - 12 * l;
    date.year = 100 * (n - 49) + i + l;
    return date;
}

} // namespace

SntpPacket MakeSntpRequest() noexcept
{
    SntpPacket request{};
    request[0] = ClientRequest;
    return request;
}

std::optional<std::uint64_t> ReadSntpTransmitTime(std::span<const std::uint8_t> reply)
{
    if (reply.size() != SntpPacketSize) {
        return std::nullopt;
    }
    const auto timestamp = reply.subspan(TransmitSecondsAt, TimestampSize);
    // All eight bytes are tested, so zero seconds with a non-zero fraction still count as a time.
    if (std::all_of(timestamp.begin(), timestamp.end(), [](std::uint8_t byte) { return byte == 0; })) {
        return std::nullopt;
    }
    const std::uint32_t wireSeconds = ReadBigEndian32(timestamp);
    // The sum is 64 bits wide because SecondsPerEra is: wire value 0 becomes 4'294'967'296 and
    // does not wrap.
    const std::uint64_t seconds = (wireSeconds & EraBit) != 0 ? wireSeconds : wireSeconds + SecondsPerEra;

    const std::uint64_t days = seconds / SecondsPerDay;
    const CalendarDate date = GregorianOfJulianDay(static_cast<std::int64_t>(days) + JulianDayOf1900);
    oxa::datetime::SystemTime fields;
    fields.year = static_cast<std::uint16_t>(date.year);
    fields.month = static_cast<std::uint16_t>(date.month);
    fields.day = static_cast<std::uint16_t>(date.day);
    // Whole hours since 1900 less the hours of the whole days: for 2'147'483'648 seconds, 596'523
    // - 24'855 * 24 = 3, and the time of day is 03:14:08.
    fields.hour = static_cast<std::uint16_t>(seconds / SecondsPerHour - days * HoursPerDay);
    fields.minute = static_cast<std::uint16_t>(seconds / SecondsPerMinute % MinutesPerHour);
    fields.second = static_cast<std::uint16_t>(seconds % SecondsPerMinute);
    oxa::datetime::DateTime time;
    oxa::datetime::SystemTimeToFileTime(fields, time);
    return time.ticks;
}

} // namespace wz::services::time_control_internal
