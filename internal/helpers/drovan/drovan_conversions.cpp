#include "internal/helpers/drovan/drovan_conversions.h"

#include <algorithm>
#include <cstddef>

namespace wz::helpers::drovan {

namespace {

// FILETIME ticks at 1970-01-01 00:00 UTC.
constexpr std::uint64_t UnixEpochTicks = 116444736000000000;
constexpr std::uint64_t TicksPerSecond = 10000000;
// Seconds from 0001-01-01 to 1970-01-01.
constexpr std::uint64_t SecondsBeforeUnixEpoch = 62135596800;
// Drovan date-times count 10-ns units.
constexpr std::uint64_t DateTimeUnitsPerSecond = 100000000;

// Unsigned throughout: a time before 1970 wraps around rather than going negative.
std::uint64_t UnixSeconds(oxa::FileTime time) noexcept
{
    return (time.Ticks() - UnixEpochTicks) / TicksPerSecond;
}

template <class T>
T BigEndian(const oxa::uuid_t& bytes, std::size_t offset) noexcept
{
    T value = 0;
    for (std::size_t index = 0; index < sizeof(T); ++index) {
        value = static_cast<T>((value << 8U) | bytes[offset + index]);
    }
    return value;
}

} // namespace

std::uint64_t ToDrovanDateTime(oxa::FileTime time) noexcept
{
    return (UnixSeconds(time) + SecondsBeforeUnixEpoch) * DateTimeUnitsPerSecond;
}

std::uint32_t ToUnixTime(oxa::FileTime time) noexcept
{
    return static_cast<std::uint32_t>(UnixSeconds(time));
}

::drovan::Guid ToGuid(const oxa::uuid_t& bytes) noexcept
{
    ::drovan::Guid guid;
    guid.data1 = BigEndian<std::uint32_t>(bytes, 0);
    guid.data2 = BigEndian<std::uint16_t>(bytes, 4);
    guid.data3 = BigEndian<std::uint16_t>(bytes, 6);
    std::copy(bytes.begin() + 8, bytes.end(), guid.data4.begin());
    return guid;
}

} // namespace wz::helpers::drovan
