// The charset that an HTML page names in a meta tag, for bodies whose header names none.
#pragma once

#include "oxa/string.h"

#include <cstdint>

namespace wz::http {

// The charset named by the first meta tag in the bytes that names one, or empty. A tag is
// "<meta", white space, then anything but ">" up to "charset", optional white space, "=",
// optional white space and the name: one or more characters that are not white space, ";", a
// double quote or ">"; the tag must close with ">". Letters match in any case, so that
// `content="text/html; charset=koi8-r"` and `CHARSET = gb2312` are found; `charset="koi8-r"` is
// not, since a name cannot begin with a double quote. Of the tags that name a charset, the one
// that begins first wins; within that tag the last "charset" followed by "=" and a name wins:
// `<meta charset=a charset=b>` gives "b", `<meta charset=a charset="b">` gives "a". White space
// and letter case are the global locale's. One pass, linear in the input, whatever it holds.
// Stateless; any thread.
oxa::string8_t extract_meta_charset( // NOLINT(readability-identifier-naming): the name the transformers know.
    const std::uint8_t* begin, const std::uint8_t* end);

} // namespace wz::http
