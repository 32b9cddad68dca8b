// Splits a Content-Type value into media type and charset, for the body transformers and the
// filters that look at what a body is.
//
// The rule is a strict one: a value matches when it is blanks, a media type of the characters
// a-z ",", "/" and "-" only, blanks, and optionally "; charset=" (lower case, blanks allowed around
// the ";") with a charset of one or more non-blank characters, then spaces. A match gives both
// parts, the charset's case kept. Anything else gives the text before the first ";", trimmed, as the
// media type and no charset: "Text/HTML; charset=utf-8" loses its charset. One scan, linear in the
// value's length, whatever the value. Stateless; any thread.
#pragma once

#include "oxa/string.h"

#include <string_view>

namespace wz::http {

struct ContentTypeFields
{
    oxa::string8_t mediaType;
    oxa::string8_t charset;
};

class ContentTypeCracker
{
public:
    ContentTypeFields Crack(std::string_view value) const;
};

} // namespace wz::http
