// What a result code means in words, and how Windows error numbers become result codes. The texts
// appear in exception descriptions and so in trace records: support staff search logs for them.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>

namespace oxa {

// The code's text, never empty, on the process heap: a general code, or a platform code
// (0x8001xxxx, and any value whose bits 16 to 30 read 0x0001) with its own table. Unknown codes
// get their table's default text.
string16_t ResultCodeText(result_t code);

// The result code of a Windows error number (as GetLastError gives it) or of an HRESULT.
result_t ResultCodeFromWin32Error(std::uint32_t error) noexcept;

} // namespace oxa
