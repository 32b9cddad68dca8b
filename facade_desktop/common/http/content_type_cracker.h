// Splits a Content-Type value into media type and charset, for the body transformers and the
// filters that look at what a body is.
//
// The rule is a strict one. White space below is what the global locale's ctype classes as space
// (in the classic locale: space, tab, line feed, vertical tab, form feed and carriage return). A
// value matches when it is white space, a media type of the characters a-z ",", "/" and "-" only,
// white space, and optionally ";" and "charset=" (lower case, white space allowed before and after
// the ";") with a charset of one or more characters that are not white space, then spaces (0x20)
// alone: "text/html; charset=utf-8\t" loses its charset, "text/html; charset=utf-8  " keeps it. A
// match gives both parts, the charset's case kept. Anything else gives the text before the first
// ";", trimmed of white space, as the media type and no charset: "Text/HTML; charset=utf-8" loses
// its charset. One scan, linear in the value's length, whatever the value. Stateless; any thread.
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
