// The routines that the host's drovan modules export (drovan/routines.h), as the root's
// ResolveExport hands them out:
// - AssignTextWithCodePage sets a whole string (offset and reserved word 0) to at most `maximum`
//   characters of a NUL-terminated text: code page Utf16 is copied unit by unit, Text8 is read as
//   UTF-8 with U+FFFD for each byte that belongs to no well-formed sequence. The string grows on
//   the root's heap as cDrString16::Reserve grows it; a heap failure leaves it as it was.
// - InitDateTime stores 0.
// - The text comparison answers 0 when the first `maximum` characters of a string (offset 0)
//   and of an 8-bit text read as UTF-8 (CompareCodePage) are the same, a negative code otherwise.
// Wrong arguments answer error::InvalidArgument. Stateless but for the heap; any thread.
#pragma once

#include <cstdint>

namespace wz::host {

// The routine `routineId` of the drovan module `moduleNumber`; null when there is none.
void* FindExportedRoutine(std::uint32_t moduleNumber, std::uint32_t routineId) noexcept;

} // namespace wz::host
