// Two plain values that host interfaces pass: a Windows FILETIME and a 16-byte identifier.
#pragma once

#include <array>
#include <cstdint>

namespace oxa {

// 100-ns ticks since 1601-01-01 00:00 UTC, in two halves as Windows passes them.
struct FileTime
{
    std::uint32_t lowDateTime = 0;
    std::uint32_t highDateTime = 0;

    constexpr std::uint64_t Ticks() const noexcept
    {
        return (std::uint64_t{highDateTime} << 32) | lowDateTime;
    }
    static constexpr FileTime FromTicks(std::uint64_t ticks) noexcept
    {
        return {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    }
};

static_assert(sizeof(FileTime) == 8);

// 16 bytes that name a session, an event or an application instance, in network order.
using uuid_t = std::array<std::uint8_t, 16>;

} // namespace oxa
