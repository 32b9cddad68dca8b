// What the request path hands the rule engine and what it makes of the engine's answer: the
// content-type code of a request's own "Content-Type" value, and the verdict of a rule-engine
// result. Stateless; any thread.
#pragma once

#include "oxa/string.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/anti_banner_facade/verdict.h"

namespace wz::anti_banner {

// Compared byte by byte and with case, the value as it stands: parameters such as a charset are
// not taken off, so "text/css; charset=utf-8" is Unknown.
ContentType ContentTypeOf(const oxa::string8_t& contentType) noexcept;

// {Undefined, Undefined} for NotFound and for any value outside the enumeration.
anti_banner_facade::Verdict VerdictOf(UrlVerdict verdict) noexcept;

} // namespace wz::anti_banner
