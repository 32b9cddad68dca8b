// What a result code means in words. The texts appear in exception descriptions and so in trace
// records: support staff search logs for them.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"

namespace oxa {

// The code's text, never empty, on the process heap: a general code, or a platform code
// (0x8001xxxx, and any value whose bits 16 to 30 read 0x0001) with its own table. Unknown codes
// get their table's default text.
string16_t ResultCodeText(result_t code);

} // namespace oxa
