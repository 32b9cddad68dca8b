// The host routines that drovan structures call, resolved through the global root on first use
// and kept once found. A routine that cannot be resolved fails the call with the root's code, or
// with drovan::error::NoRoot without a root, and is looked up again the next time. Any thread.
#pragma once

#include "drovan/string.h"
#include "drovan/types.h"

#include <cstdint>

namespace wz::helpers::drovan {

::drovan::error_t AssignTextWithCodePage(::drovan::cDrString16& string, const void* text,
                                         ::drovan::CodePage codePage) noexcept;
::drovan::error_t InitDateTime(std::uint64_t& dateTime) noexcept;
// Whether `string` equals the NUL-terminated 8-bit `text`, by the host's text comparison, in
// `equal`; the code is that of finding the routine.
::drovan::error_t CompareText(const ::drovan::cDrString16& string, const char* text, bool& equal) noexcept;

} // namespace wz::helpers::drovan
