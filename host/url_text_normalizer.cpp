#include "host/url_text_normalizer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/network/url_syntax.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wz::host {

namespace {

enum class HostForm
{
    Punycode,
    Unicode,
};

// The callers' modes: 0 and 2 ask for the canonical form, 1 for the form that people read.
constexpr std::uint32_t PunycodeMode = 0;
constexpr std::uint32_t UnicodeMode = 1;
constexpr std::uint32_t RequestMode = 2;

constexpr oxa::result_t UnusableName = oxa::result::InvalidArgument;

constexpr std::string_view AcePrefix = "xn--";

// ICU replaces a label that it cannot convert with U+FFFD and says so by one of these; the other
// errors (an empty label, hyphens where a registry would refuse them) leave a name that works.
constexpr std::uint32_t UnusableLabel =
    UIDNA_ERROR_LEADING_COMBINING_MARK | UIDNA_ERROR_DISALLOWED | UIDNA_ERROR_PUNYCODE | UIDNA_ERROR_INVALID_ACE_LABEL;

// ICU measures texts in 32-bit signed lengths.
constexpr auto MaxIcuLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Room for most names at the first attempt: UTF-8 and punycode differ by a few bytes per label.
constexpr std::size_t ConvertedSlack = 64;

std::optional<HostForm> FormOf(std::uint32_t mode) noexcept
{
    switch (mode) {
    case PunycodeMode:
    case RequestMode:
        return HostForm::Punycode;
    case UnicodeMode:
        return HostForm::Unicode;
    default:
        return std::nullopt;
    }
}

struct IdnaCloser
{
    void operator()(UIDNA* idna) const noexcept
    {
        uidna_close(idna);
    }
};

using IdnaHandle = std::unique_ptr<UIDNA, IdnaCloser>;

// The UTS #46 processing that browsers apply: nontransitional, so that "ß" and "ς" stay letters
// of their own. ICU's converter is immutable, so all threads share one. Null when ICU has none.
const UIDNA* Idna() noexcept
{
    static const IdnaHandle Shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        IdnaHandle opened(uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE, &status));
        return U_SUCCESS(status) ? std::move(opened) : IdnaHandle();
    }();
    return Shared.get();
}

bool IsAscii(std::string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](char unit) { return static_cast<unsigned char>(unit) < 0x80; });
}

char ToLower(char unit) noexcept
{
    return unit >= 'A' && unit <= 'Z' ? static_cast<char>(unit - 'A' + 'a') : unit;
}

bool IsAceLabelAt(std::string_view name, std::size_t at) noexcept
{
    if (name.size() - at < AcePrefix.size()) {
        return false;
    }
    return std::equal(AcePrefix.begin(), AcePrefix.end(), name.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char expected, char unit) { return ToLower(unit) == expected; });
}

// A label in punycode, which only ICU can show in Unicode.
bool HasAceLabel(std::string_view name) noexcept
{
    for (std::size_t label = 0; label < name.size();) {
        if (IsAceLabelAt(name, label)) {
            return true;
        }
        const std::size_t dot = name.find('.', label);
        if (dot == std::string_view::npos) {
            return false;
        }
        label = dot + 1;
    }
    return false;
}

bool NeedsIcu(std::string_view name, HostForm form) noexcept
{
    if (!IsAscii(name)) {
        return true;
    }
    return form == HostForm::Unicode && HasAceLabel(name);
}

std::int32_t Convert(const UIDNA* idna, std::string_view name, HostForm form, std::string& converted, UIDNAInfo& info,
                     UErrorCode& status) noexcept
{
    const auto capacity = static_cast<std::int32_t>(std::min<std::size_t>(converted.size(), MaxIcuLength));
    const auto convert = form == HostForm::Punycode ? uidna_nameToASCII_UTF8 : uidna_nameToUnicodeUTF8;
    return convert(idna, name.data(), static_cast<std::int32_t>(name.size()), converted.data(), capacity, &info,
                   &status);
}

// `name` (UTF-8) through UTS #46 into `converted`; false when ICU leaves no usable name.
bool ConvertName(std::string_view name, HostForm form, std::string& converted)
{
    const UIDNA* idna = Idna();
    if (idna == nullptr || name.size() > MaxIcuLength) {
        return false;
    }
    converted.resize(name.size() + ConvertedSlack);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = Convert(idna, name, form, converted, info, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        converted.resize(static_cast<std::size_t>(length));
        info = UIDNA_INFO_INITIALIZER;
        status = U_ZERO_ERROR;
        length = Convert(idna, name, form, converted, info, status);
    }
    if (U_FAILURE(status) || (info.errors & UnusableLabel) != 0) {
        return false;
    }
    converted.resize(static_cast<std::size_t>(length));
    return true;
}

// Where the host stands in the text, and what replaces it.
struct HostEdit
{
    std::size_t begin = 0; // the name, after a leading dot, which stays
    std::size_t length = 0;
    bool trailingDot = false;
    bool converted = false; // by ICU, into `replacement`; otherwise only lower-cased
    std::string replacement;
};

// A leading dot marks a name and its sub-domains in lists, and ICU would refuse its empty label,
// so it stays out of the conversion. The one trailing dot of a fully qualified name goes.
bool PlanHost(std::string_view text, const oxa::network::UrlRange<char>& host, HostForm form, HostEdit& edit)
{
    std::string_view name = host.View();
    edit.begin = static_cast<std::size_t>(host.begin - text.data());
    if (!name.empty() && name.front() == '.') {
        name.remove_prefix(1);
        ++edit.begin;
    }
    if (!name.empty() && name.back() == '.') {
        name.remove_suffix(1);
        edit.trailingDot = true;
    }
    edit.length = name.size();
    if (!NeedsIcu(name, form)) {
        return true;
    }
    edit.converted = true;
    return ConvertName(name, form, edit.replacement);
}

oxa::result_t NormalizeText(const oxa::string8_t& url, HostForm form, oxa::string8_t& normalized)
{
    using Size = oxa::string8_t::size_type;

    oxa::network::UrlComponents<char> parts;
    oxa::network::ParseUrl(url, parts);
    const std::string_view text = url.view();

    // Everything that can fail comes before the output is touched, which may be `url` itself.
    HostEdit host;
    const bool hasHost = !parts.host.Empty();
    if (hasHost && !PlanHost(text, parts.host, form, host)) {
        return UnusableName;
    }
    const auto schemeBegin = static_cast<std::size_t>(parts.scheme.begin - text.data());
    const std::size_t schemeLength = parts.scheme.Length();
    const std::size_t removed = host.length + (host.trailingDot ? 1 : 0);
    const std::size_t inserted = host.converted ? host.replacement.size() : host.length;

    // The one allocation, if any; past it nothing fails. It may move `url`'s text when that is
    // the output, so only offsets are used from here on.
    normalized.reserve(static_cast<Size>(text.size() - removed + inserted));
    if (&normalized != &url) {
        normalized.clear();
        normalized.append(text);
    }
    std::transform(normalized.begin() + schemeBegin, normalized.begin() + schemeBegin + schemeLength,
                   normalized.begin() + schemeBegin, ToLower);
    if (!hasHost) {
        return oxa::result::Ok;
    }
    if (host.converted) {
        normalized.erase(static_cast<Size>(host.begin), static_cast<Size>(removed));
        normalized.insert(static_cast<Size>(host.begin), host.replacement.data(),
                          static_cast<Size>(host.replacement.size()));
        return oxa::result::Ok;
    }
    std::transform(normalized.begin() + host.begin, normalized.begin() + host.begin + host.length,
                   normalized.begin() + host.begin, ToLower);
    if (host.trailingDot) {
        normalized.erase(static_cast<Size>(host.begin + host.length), 1);
    }
    return oxa::result::Ok;
}

} // namespace

oxa::result_t UrlTextNormalizer::Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                                           oxa::string8_t* normalized) noexcept
{
    if (mode == nullptr || normalized == nullptr) {
        return oxa::result::InvalidArgument;
    }
    const std::optional<HostForm> form = FormOf(*mode);
    if (!form) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] { return NormalizeText(url, *form, *normalized); });
}

} // namespace wz::host
