#include "host/url_text_normalizer.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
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

// The callers' modes: 2 asks for the canonical form, 0 for the form in which URLs meet lists and
// filter patterns, which are kept in lower case, and 1 for the form that people read.
constexpr std::uint32_t MatchingMode = 0;
constexpr std::uint32_t UnicodeMode = 1;
constexpr std::uint32_t RequestMode = 2;

// What a mode does to a text.
struct Form
{
    HostForm host;
    // Path, query and fragment in lower case too (ASCII letters only).
    bool lowerCaseTail;
};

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

std::optional<Form> FormOf(std::uint32_t mode) noexcept
{
    switch (mode) {
    case MatchingMode:
        return Form{HostForm::Punycode, true};
    case RequestMode:
        return Form{HostForm::Punycode, false};
    case UnicodeMode:
        return Form{HostForm::Unicode, false};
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

template <class Iterator>
void LowerCase(Iterator begin, Iterator end)
{
    std::transform(begin, end, begin, ToLower);
}

oxa::result_t NormalizeText(const oxa::string8_t& url, Form form, oxa::string8_t& normalized)
{
    using Size = oxa::string8_t::size_type;

    oxa::network::UrlComponents<char> parts;
    oxa::network::ParseUrl(url, parts);
    const std::string_view text = url.view();
    const auto offsetOf = [&](const oxa::network::UrlRange<char>& part) {
        return static_cast<std::size_t>(part.begin - text.data());
    };

    // Everything that can fail comes before the output is touched, which may be `url` itself.
    HostEdit host;
    const bool hasHost = !parts.host.Empty();
    if (hasHost && !PlanHost(text, parts.host, form.host, host)) {
        return UnusableName;
    }
    const std::size_t schemeBegin = offsetOf(parts.scheme);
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
    LowerCase(normalized.begin() + schemeBegin, normalized.begin() + schemeBegin + schemeLength);
    // The parts after the host first, while the host still has its length.
    if (form.lowerCaseTail) {
        for (const auto* part : {&parts.path, &parts.query, &parts.fragment}) {
            const std::size_t begin = offsetOf(*part);
            LowerCase(normalized.begin() + begin, normalized.begin() + begin + part->Length());
        }
    }
    if (!hasHost) {
        return oxa::result::Ok;
    }
    if (host.converted) {
        normalized.erase(static_cast<Size>(host.begin), static_cast<Size>(removed));
        normalized.insert(static_cast<Size>(host.begin), host.replacement.data(),
                          static_cast<Size>(host.replacement.size()));
        return oxa::result::Ok;
    }
    LowerCase(normalized.begin() + host.begin, normalized.begin() + host.begin + host.length);
    if (host.trailingDot) {
        normalized.erase(static_cast<Size>(host.begin + host.length), 1);
    }
    return oxa::result::Ok;
}

// The length of the wildcard character (of the UTF-8 text `wildcards`) that `text` starts with, or
// 0 when it starts with none.
std::size_t WildcardAt(std::string_view text, std::string_view wildcards) noexcept
{
    for (std::size_t at = 0; at < wildcards.size();) {
        const auto decoded = helpers::DecodeUtf8CodePoint(wildcards.data() + at, wildcards.data() + wildcards.size());
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        if (text.starts_with(wildcards.substr(at, length))) {
            return length;
        }
        at += length;
    }
    return 0;
}

// Calls `piece(begin, length, isWildcard)` for the pieces of `name` from `begin` on: each run
// without a wildcard and each wildcard character, in order; the offsets are those of `name`.
template <class Piece>
void ForEachPiece(std::string_view name, std::size_t begin, std::string_view wildcards, Piece&& piece)
{
    std::size_t runBegin = begin;
    for (std::size_t at = begin; at < name.size();) {
        const std::size_t wildcard = WildcardAt(name.substr(at), wildcards);
        if (wildcard == 0) {
            ++at;
            continue;
        }
        if (at != runBegin) {
            piece(runBegin, at - runBegin, false);
        }
        piece(at, wildcard, true);
        at += wildcard;
        runBegin = at;
    }
    if (runBegin != name.size()) {
        piece(runBegin, name.size() - runBegin, false);
    }
}

// The name within a run between wildcards: its dots at either end stay as they are, out of the
// conversion, since ICU would take them for empty labels.
std::string_view CoreOf(std::string_view run, std::size_t& leadingDots) noexcept
{
    const std::size_t first = run.find_first_not_of('.');
    if (first == std::string_view::npos) {
        leadingDots = run.size();
        return {};
    }
    leadingDots = first;
    return run.substr(first, run.find_last_not_of('.') + 1 - first);
}

// Slot 4: `domain` with each run between its wildcards converted as a name of its own, so that
// every wildcard keeps its place. As for a host, a leading dot stays and the one trailing dot goes.
oxa::result_t NormalizeDomainText(const oxa::string8_t& domain, std::string_view wildcards, HostForm form,
                                  oxa::string8_t& normalized)
{
    using Size = oxa::string8_t::size_type;

    std::string_view name = domain.view();
    const std::size_t begin = name.starts_with('.') ? 1 : 0;
    if (name.size() > begin && name.ends_with('.')) {
        name.remove_suffix(1);
    }

    bool needsIcu = false;
    ForEachPiece(name, begin, wildcards, [&](std::size_t at, std::size_t length, bool isWildcard) {
        std::size_t leadingDots = 0;
        needsIcu = needsIcu || (!isWildcard && NeedsIcu(CoreOf(name.substr(at, length), leadingDots), form));
    });

    if (!needsIcu) {
        // Nothing can fail: the output is the name, its letters outside the wildcards lowered.
        if (&normalized != &domain) {
            normalized.assign(name.begin(), name.end());
        } else {
            normalized.resize(static_cast<Size>(name.size()));
        }
        ForEachPiece(name, begin, wildcards, [&](std::size_t at, std::size_t length, bool isWildcard) {
            if (!isWildcard) {
                LowerCase(normalized.begin() + at, normalized.begin() + at + length);
            }
        });
        return oxa::result::Ok;
    }

    std::string converted(name.substr(0, begin));
    std::string replacement;
    bool usable = true;
    ForEachPiece(name, begin, wildcards, [&](std::size_t at, std::size_t length, bool isWildcard) {
        const std::string_view run = name.substr(at, length);
        std::size_t leadingDots = 0;
        const std::string_view core = isWildcard ? std::string_view() : CoreOf(run, leadingDots);
        if (isWildcard || core.empty()) {
            converted.append(run);
            return;
        }
        converted.append(run.substr(0, leadingDots));
        if (NeedsIcu(core, form)) {
            usable = usable && ConvertName(core, form, replacement);
            converted.append(replacement);
        } else {
            const std::size_t coreBegin = converted.size();
            converted.append(core);
            LowerCase(converted.begin() + static_cast<std::ptrdiff_t>(coreBegin), converted.end());
        }
        converted.append(run.substr(leadingDots + core.size()));
    });
    if (!usable) {
        return UnusableName;
    }
    normalized.assign(converted.begin(), converted.end());
    return oxa::result::Ok;
}

} // namespace

oxa::result_t UrlTextNormalizer::Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                                           oxa::string8_t* normalized) noexcept
{
    if (mode == nullptr || normalized == nullptr) {
        return oxa::result::InvalidArgument;
    }
    const std::optional<Form> form = FormOf(*mode);
    if (!form) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] { return NormalizeText(url, *form, *normalized); });
}

oxa::result_t UrlTextNormalizer::NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                                 const std::uint32_t* mode, oxa::string8_t* normalized) noexcept
{
    if (mode == nullptr || normalized == nullptr) {
        return oxa::result::InvalidArgument;
    }
    const std::optional<Form> form = FormOf(*mode);
    if (!form) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        // A set of a character or two, as callers pass it, needs no memory of its own.
        std::string utf8(static_cast<std::size_t>(helpers::Utf8Length(wildcards.view())), '\0');
        helpers::EncodeUtf8(wildcards.view(), utf8.data());
        return NormalizeDomainText(domain, utf8, form->host, *normalized);
    });
}

} // namespace wz::host
