// Bringing URLs to the host's canonical form through its URL text normalizer, which works on
// UTF-8 text, for the text forms that components hold.
//
// `NormalizeUrl` converts its input to UTF-8 (16-bit input with surrogate pairs joined; 8-bit
// input is taken to be UTF-8 already), calls the normalizer with the caller's mode and converts
// the result back when a 16-bit result is asked for: NormalizeUrl<oxa::string16_t>. A failing
// normalizer throws oxa::CheckResultFailedException with the normalizer's own code, a failed
// conversion the exceptions of convert_utf.h. `TryNormalizeUrl` never throws.
//
// The modes are the host's; each caller keeps the one it passes. Stateless; any thread, as long
// as the normalizer may be called from any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::helpers {

oxa::string8_t NormalizeUrl(app_core::IUrlTextNormalizer& normalizer, const oxa::string8_t& url, std::uint32_t mode);

// The result is oxa::string8_t (UTF-8) or oxa::string16_t.
template <class Result = oxa::string8_t>
Result NormalizeUrl(app_core::IUrlTextNormalizer& normalizer, const oxa::string16_t& url, std::uint32_t mode);

extern template oxa::string8_t NormalizeUrl<oxa::string8_t>(app_core::IUrlTextNormalizer&, const oxa::string16_t&,
                                                            std::uint32_t);
extern template oxa::string16_t NormalizeUrl<oxa::string16_t>(app_core::IUrlTextNormalizer&, const oxa::string16_t&,
                                                              std::uint32_t);

// The terminated 8-bit `url` normalized with mode 2, as a 16-bit string: the form of cloud requests.
oxa::string16_t NormalizeUrlToWide(app_core::IUrlTextNormalizer& normalizer, const char* url);

// Whether the terminated 8-bit `url` normalizes (mode 2) to a URL with a host. An empty or null
// `url` gives false without calling the normalizer; so does every failure.
bool TryNormalizeUrl(app_core::IUrlTextNormalizer& normalizer, const char* url) noexcept;

} // namespace wz::helpers
