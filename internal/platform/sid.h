// Security identifiers (SIDs): the binary form (revision, sub-authority count, 6-byte identifier
// authority, 32-bit little-endian sub-authorities) and the text form "S-1-5-18". Invalid input
// answers 0x80070539, the code of an invalid SID. The conversion is plain arithmetic, written once
// for every system, so that a SID reads the same wherever the module runs: Windows' own
// conversion functions differ between the system and its emulations on the edge cases. Stateless;
// any thread.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace oxa::platform {

// The text is "S-" in either case, revision 1, the authority in decimal below 2^32 or as "0x" and
// at most 12 hexadecimal digits, and up to 15 sub-authorities in decimal, 32 bits each. The output
// is written only on success.
result_t StringToSid(std::u16string_view text, std::vector<std::uint8_t>& sid) noexcept;
// Bytes fewer than 8, or fewer than 8 + 4 x the sub-authority count, or with a revision other than 1
// or more than 15 sub-authorities, are no SID; bytes after the last sub-authority are not read. The
// authority is written in decimal below 2^32, else as "0x" and 12 hexadecimal digits.
result_t SidToString(std::span<const std::uint8_t> sid, std::u16string& text) noexcept;

} // namespace oxa::platform
