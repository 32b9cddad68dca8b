// The text forms that URL objects and URL masks share: the calls into the host's normalization
// service, the component record of a parsed text and its composition back into text, and the
// IPv4 test of a host. Stateless; any thread.
#pragma once

#include "app_core/url_normalization_service.h"
#include "oxa/string.h"
#include "wz/url_processing/url.h"

#include <string_view>

namespace wz::services::url_processing {

// `text` in the canonical form of the service (slot 3 for URLs, slot 4 for masks). The text goes
// to the service unit by unit (a surrogate pair as two three-byte sequences). A failing service,
// an answer that is no UTF-8 and a conversion out of memory throw oxa::CheckResultFailedException
// with the code of the step that failed.
oxa::string16_t NormalizeUrl(app_core::IUrlNormalizationService& service, const oxa::string16_t& text);
oxa::string16_t NormalizeMask(app_core::IUrlNormalizationService& service, const oxa::string16_t& text);

// Groups of one to three decimal digits, each at most 255, between single dots; the groups are
// not counted, so "7" and "1.2.3.4.5" are literals too. An empty text is none.
bool IsIPv4Literal(std::u16string_view host) noexcept;

// The parts of `text`; a text that the framework's URL parser rejects throws
// oxa::network::UrlSyntaxError.
UrlComponentTexts ParseComponentTexts(const oxa::string16_t& text);

// The text of the non-empty parts, with no delimiter for an empty one (no lone "?" or "#").
oxa::string16_t ComposeComponentTexts(const UrlComponentTexts& components);

// The text of `components` without scheme and port: what masks compare, since they compare
// scheme and port on their own.
oxa::string16_t ComposeHostPathText(UrlComponentTexts components);

} // namespace wz::services::url_processing
