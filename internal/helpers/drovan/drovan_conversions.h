// The value conversions of drovan event structures: flags, times and IDs. Stateless; any thread.
#pragma once

#include "drovan/types.h"
#include "oxa/file_time.h"

#include <cstdint>

namespace wz::helpers::drovan {

// The flag word of `set`: 1 or 0.
constexpr std::uint32_t ToDrovanFlag(bool set) noexcept
{
    return set ? 1 : 0;
}

// The drovan date-time of `time`: 10-ns units since 0001-01-01 00:00 UTC, in whole seconds.
std::uint64_t ToDrovanDateTime(oxa::FileTime time) noexcept;
// Whole seconds since 1970-01-01 00:00 UTC, the low 32 bits.
std::uint32_t ToUnixTime(oxa::FileTime time) noexcept;
// The GUID of 16 bytes in network order.
::drovan::Guid ToGuid(const oxa::uuid_t& bytes) noexcept;

} // namespace wz::helpers::drovan
