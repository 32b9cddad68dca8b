/*
 * Moves URL and mask texts between their forms: UTF-16 and UTF-8 around the calls to the
 * normalization service, and whole text and separate parts around the parser. Parsing copies each
 * part into a string of its own, while composing lends the strings to the composer as pointer
 * ranges. A step that fails throws, so a caller that gets a value back has the complete result.
 */
#include "services/url_processing/masks/url_text.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"

#include <cstdint>

namespace wz::services::url_processing {
namespace {

using Components = oxa::network::UrlComponents<char16_t>;

constexpr std::uint32_t MaxOctet = 255;
// Limits leading zeros as well: "001" passes and "0001" does not.
constexpr std::uint32_t MaxOctetDigits = 3;

// Unit by unit, as the host's URL services read their text: a surrogate pair goes over as two
// three-byte sequences, and comes back as the same two units.
oxa::string8_t ToUtf8OrThrow(const oxa::string16_t& text)
{
    oxa::string8_t utf8;
    oxa::CheckResult(oxa::text::ConvertUtf16ToUtf8(text.data(), text.data() + text.size(), utf8));
    return utf8;
}

oxa::string16_t ToUtf16OrThrow(const oxa::string8_t& text)
{
    oxa::string16_t utf16;
    oxa::CheckResult(wz::helpers::ConvertUtf8ToUtf16(text.data(), text.data() + text.size(), utf16));
    return utf16;
}

oxa::string16_t Part(const oxa::network::UrlRange<char16_t>& range)
{
    // An absent part and an empty one both become an empty string, so later code cannot tell them
    // apart.
    return range.Empty() ? oxa::string16_t() : oxa::string16_t(range.View());
}

// The range borrows the string's memory, so the string must outlive it and stay unchanged.
oxa::network::UrlRange<char16_t> RangeOf(const oxa::string16_t& part)
{
    return {part.data(), part.data() + part.size()};
}

} // namespace

oxa::string16_t NormalizeUrl(app_core::IUrlNormalizationService& service, const oxa::string16_t& text)
{
    const oxa::string8_t utf8 = ToUtf8OrThrow(text);
    // Starts at 0 for each call and is not read afterwards, so nothing carries over to the next
    // call from here.
    std::uint32_t state = 0;
    oxa::string8_t normalized;
    oxa::CheckResult(service.NormalizeUrl(utf8, &state, app_core::CanonicalUrlForm, &normalized));
    return ToUtf16OrThrow(normalized);
}

oxa::string16_t NormalizeMask(app_core::IUrlNormalizationService& service, const oxa::string16_t& text)
{
    const oxa::string8_t utf8 = ToUtf8OrThrow(text);
    std::uint32_t state = 0;
    oxa::string8_t normalized;
    oxa::CheckResult(service.NormalizeMask(utf8, "", &state, app_core::CanonicalUrlForm, &normalized));
    return ToUtf16OrThrow(normalized);
}

bool IsIPv4Literal(std::u16string_view host) noexcept
{
    std::uint32_t digits = 0;
    std::uint32_t value = 0;
    for (const char16_t unit : host) {
        if (unit == u'.') {
            // A dot with no digit before it is a leading or a doubled one, as in ".1" or "1..2".
            if (digits == 0) {
                return false;
            }
            digits = 0;
            value = 0;
            continue;
        }
        // The digit count goes up only for a decimal digit, because the tests before it end the
        // condition for other units.
        if (unit < u'0' || unit > u'9' || ++digits > MaxOctetDigits) {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(unit - u'0');
        // Tested after each digit, which keeps the value small: "256" fails at its last digit,
        // with 25 * 10 + 6 = 256.
        if (value > MaxOctet) {
            return false;
        }
    }
    // False for an empty host and for one that ends with a dot, such as "1.2.".
    return digits != 0;
}

UrlComponentTexts ParseComponentTexts(const oxa::string16_t& text)
{
    Components parsed;
    oxa::network::ParseUrl(text, parsed);
    // The order has to follow the fields of UrlComponentTexts: all are strings, so a swapped pair
    // would still compile.
    return {Part(parsed.scheme), Part(parsed.login), Part(parsed.password), Part(parsed.host),
            Part(parsed.port),   Part(parsed.path),  Part(parsed.query),    Part(parsed.fragment)};
}

oxa::string16_t ComposeComponentTexts(const UrlComponentTexts& components)
{
    // Holds only ranges into `components`, which stays alive until the composed string is
    // returned.
    Components parts;
    parts.scheme = RangeOf(components.scheme);
    parts.login = RangeOf(components.user);
    parts.password = RangeOf(components.password);
    parts.host = RangeOf(components.host);
    parts.port = RangeOf(components.port);
    parts.path = RangeOf(components.path);
    parts.query = RangeOf(components.query);
    parts.fragment = RangeOf(components.fragment);
    return oxa::network::ComposeUrl(parts);
}

oxa::string16_t ComposeHostPathText(UrlComponentTexts components)
{
    // Clears the function's own copy. User, password, query and fragment stay, so they take part
    // in the mask comparison.
    components.scheme.clear();
    components.port.clear();
    return ComposeComponentTexts(components);
}

} // namespace wz::services::url_processing
