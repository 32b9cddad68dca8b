// The charset that an HTML page names in a meta tag, for bodies whose header names none.
#pragma once

#include "oxa/string.h"

#include <cstdint>

namespace wz::http {

// The first charset that a meta tag in the bytes names, or empty. A tag is "<meta", white space,
// then anything but ">" up to "charset", optional white space, "=", optional white space and the
// name: one or more characters that are not white space, ";", a double quote or ">"; the tag
// must close with ">". Letters match in any case, so that `content="text/html; charset=koi8-r"`
// and `CHARSET = gb2312` are found; `charset="koi8-r"` is not, since a name cannot begin with a
// double quote. The tag that begins first wins. One pass, linear in the input, whatever it holds.
// Stateless; any thread.
oxa::string8_t extract_meta_charset( // NOLINT(readability-identifier-naming): the name the transformers know.
    const std::uint8_t* begin, const std::uint8_t* end);

} // namespace wz::http
