// Case-converted copies of 8-bit text, for comparing protocol words without regard to case, and
// the HTTP method test of the filter factories. Characters change case through the ctype facet of
// the process's global locale, byte by byte over the whole length (a NUL byte included); with the
// default "C" locale only ASCII letters change. The copies use the process heap; no memory throws
// std::bad_alloc. Any thread.
#pragma once

#include "oxa/string.h"

namespace wz::helpers {

oxa::string8_t ToUpper(const oxa::string8_t& text);
oxa::string8_t ToLower(const oxa::string8_t& text);

// Whether a pipeline session with this request method is filtered: "GET", "POST", "PUT" or "PATCH"
// in any case, nothing trimmed.
bool IsSupportedHttpMethod(const oxa::string8_t& method);

} // namespace wz::helpers
