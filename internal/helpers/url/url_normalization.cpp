#include "internal/helpers/url/url_normalization.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"

#include <type_traits>

namespace wz::helpers {
namespace {

// The mode of the URLs that anti-malware and anti-phishing look up and send to the cloud.
constexpr std::uint32_t LookupMode = 2;

oxa::string8_t CallNormalizer(app_core::IUrlTextNormalizer& normalizer, const oxa::string8_t& url, std::uint32_t mode)
{
    oxa::string8_t normalized;
    oxa::CheckResult(normalizer.Normalize(url, &mode, &normalized));
    return normalized;
}

} // namespace

oxa::string8_t NormalizeUrl(app_core::IUrlTextNormalizer& normalizer, const oxa::string8_t& url, std::uint32_t mode)
{
    return CallNormalizer(normalizer, url, mode);
}

template <class Result>
Result NormalizeUrl(app_core::IUrlTextNormalizer& normalizer, const oxa::string16_t& url, std::uint32_t mode)
{
    auto normalized = CallNormalizer(normalizer, text::ToUtf8(url), mode);
    if constexpr (std::is_same_v<Result, oxa::string16_t>) {
        return text::ToUtf16(normalized);
    } else {
        static_assert(std::is_same_v<Result, oxa::string8_t>, "the result is an 8-bit or a 16-bit string");
        return normalized;
    }
}

template oxa::string8_t NormalizeUrl<oxa::string8_t>(app_core::IUrlTextNormalizer&, const oxa::string16_t&,
                                                     std::uint32_t);
template oxa::string16_t NormalizeUrl<oxa::string16_t>(app_core::IUrlTextNormalizer&, const oxa::string16_t&,
                                                       std::uint32_t);

oxa::string16_t NormalizeUrlToWide(app_core::IUrlTextNormalizer& normalizer, const char* url)
{
    return text::ToUtf16(CallNormalizer(normalizer, oxa::string8_t(url), LookupMode));
}

bool TryNormalizeUrl(app_core::IUrlTextNormalizer& normalizer, const char* url) noexcept
{
    if (url == nullptr || *url == '\0') {
        return false;
    }
    try {
        const oxa::string8_t text(url);
        std::uint32_t mode = LookupMode;
        oxa::string8_t normalized;
        if (oxa::Failed(normalizer.Normalize(text, &mode, &normalized))) {
            return false;
        }
        oxa::network::UrlComponents<char> parts;
        oxa::network::ParseUrl(normalized, parts);
        return !parts.host.Empty();
    } catch (...) {
        // The answer is only whether the URL is usable; why it is not does not matter here.
        return false;
    }
}

} // namespace wz::helpers
