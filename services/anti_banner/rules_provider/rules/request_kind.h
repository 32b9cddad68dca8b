// The rule kinds a request meets, from the kind that the request path names for it (the blocker
// names it from the request's own Content-Type) and whether it is asynchronous. Stateless; any
// thread.
#pragma once

#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "wz/anti_banner/url_analyzer.h"

namespace wz::anti_banner::rule_processing {

// A type outside the enumeration is Other. An asynchronous request is an XmlHttpRequest above
// all: one of unknown kind is nothing else.
ContentMask ContentMaskOf(ContentType type, RequestType requestType) noexcept;

} // namespace wz::anti_banner::rule_processing
