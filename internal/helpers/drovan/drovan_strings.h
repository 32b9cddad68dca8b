// Conversions between the framework's strings and drovan strings. A drovan string made here
// lives on the drovan heap of the global root.
#pragma once

#include "drovan/string.h"
#include "oxa/string.h"

namespace wz::helpers::drovan {

// `text` (UTF-16) as a drovan string in code page Utf16. A failure throws
// oxa::CheckResultFailedException with the code mapped by ConvertResult.
::drovan::cDrString16 ToDrovanString(const oxa::string16_t& text);
// `text` (8-bit) as a drovan string in code page Text8; failures as above.
::drovan::cDrString16 ToDrovanStringA(const oxa::string8_t& text);
// The characters of `text`, unit by unit.
oxa::string16_t ToOxaString(const ::drovan::cDrString16& text);

} // namespace wz::helpers::drovan
