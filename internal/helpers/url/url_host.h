// The host part of a URL as its text has it: no case folding, no punycode, an IPv6 literal with
// its brackets. A bare host name is a URL without a scheme, so it gives itself. Stateless; any
// thread.
#pragma once

#include "oxa/string.h"

#include <string_view>

namespace wz::helpers {

// Text that the framework's URL parser rejects throws oxa::network::UrlSyntaxError; a URL without
// an authority ("a:b") gives the empty string.
oxa::string16_t ExtractUrlHost(const oxa::string16_t& url);

// The same, as a view into `url`, for callers that only look at the host.
std::u16string_view ExtractUrlHostView(std::u16string_view url);

} // namespace wz::helpers
