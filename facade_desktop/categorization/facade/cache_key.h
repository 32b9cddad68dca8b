// The key under which the verdict cache keeps a URL, so that a page's URL and a later lookup of
// the same URL meet however each was written: the UTF-8 text of the host's URL text normalizer in
// the form in which URLs meet lists (mode 0). A failing normalizer throws with its code.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "internal/helpers/url/url_normalization.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::categorization::web_content_categorizer_facade {

inline constexpr std::uint32_t CacheKeyNormalization = 0;

inline oxa::string8_t CacheKeyOf(app_core::IUrlTextNormalizer& normalizer, const oxa::string16_t& url)
{
    return helpers::NormalizeUrl(normalizer, url, CacheKeyNormalization);
}

} // namespace wz::categorization::web_content_categorizer_facade
