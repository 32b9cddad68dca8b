// The URL parser and composer on any bytes, in both widths.
//
// Properties: parsing throws nothing but UrlSyntaxError and points only into the text; the 16-bit
// form takes the same decisions as the 8-bit one; a parsed record is consistent, so composing it
// fails only when it has nothing to write; trimming is composing four of the parts; and where
// the parts say how to read the composed text (see RoundTrip), it parses to them again.
#include "fuzz/check.h"
#include "internal/oxa/network/url_syntax.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using oxa::network::UrlComponents;
using oxa::network::UrlRange;
using wz::fuzz::Require;

constexpr unsigned char FirstNonAscii = 0x80;
constexpr unsigned AsciiMask = 0x7F;
constexpr unsigned BitsPerByte = 8;

// Bytes to units. A non-ASCII byte becomes a unit above 0xFF whose low byte is ASCII, so that a
// parser that looked at low bytes only would take it for a delimiter.
char16_t Widen(char byte)
{
    const unsigned value = static_cast<unsigned char>(byte);
    if (value < FirstNonAscii) {
        return static_cast<char16_t>(value);
    }
    return static_cast<char16_t>((value << BitsPerByte) | (value & AsciiMask));
}

std::u16string Widen(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (const char byte : text) {
        wide.push_back(Widen(byte));
    }
    return wide;
}

template <class C>
auto Ranges(const UrlComponents<C>& url)
{
    return std::array<const UrlRange<C>*, 8>{&url.scheme, &url.login, &url.password, &url.host,
                                             &url.port,   &url.path,  &url.query,    &url.fragment};
}

template <class C>
auto Flags(const UrlComponents<C>& url)
{
    return std::array<std::uint8_t, 4>{url.emptyLogin, url.emptyPassword, url.emptyQuery, url.emptyFragment};
}

// The record, or the message of the parse.
template <class C>
struct Parsed
{
    UrlComponents<C> url;
    std::optional<std::string> error;
};

template <class C>
Parsed<C> Parse(std::basic_string_view<C> text)
{
    Parsed<C> parsed;
    try {
        oxa::network::ParseUrl(text, parsed.url);
    } catch (const oxa::network::UrlSyntaxError& error) {
        parsed.error = error.what();
    }
    return parsed;
}

template <class C>
void CheckWithin(const UrlComponents<C>& url, std::basic_string_view<C> text)
{
    for (const auto* range : Ranges(url)) {
        Require(range->begin >= text.data() && range->begin <= range->end && range->end <= text.data() + text.size(),
                "every part lies inside the text");
    }
}

// Same offsets in both texts, same flags.
void CheckSameDecisions(const Parsed<char>& narrow, std::string_view text, const Parsed<char16_t>& wide,
                        std::u16string_view wideText)
{
    Require(narrow.error == wide.error, "both widths fail alike");
    if (narrow.error) {
        return;
    }
    const auto narrowRanges = Ranges(narrow.url);
    const auto wideRanges = Ranges(wide.url);
    for (std::size_t index = 0; index < narrowRanges.size(); ++index) {
        Require(narrowRanges[index]->begin - text.data() == wideRanges[index]->begin - wideText.data() &&
                    narrowRanges[index]->end - text.data() == wideRanges[index]->end - wideText.data(),
                "both widths split alike");
    }
    Require(Flags(narrow.url) == Flags(wide.url), "both widths flag alike");
}

template <class C>
bool HasNothingToWrite(const UrlComponents<C>& url)
{
    return url.host.Empty() && url.path.Empty() && url.query.Empty() && url.emptyQuery == 0 && url.fragment.Empty() &&
           url.emptyFragment == 0;
}

template <class C>
std::optional<oxa::types::basic_string_t<C>> Compose(const UrlComponents<C>& url)
{
    try {
        return oxa::network::ComposeUrl(url);
    } catch (const oxa::network::UrlSyntaxError&) {
        Require(HasNothingToWrite(url), "composing a parsed record fails only when it has nothing to write");
        return std::nullopt;
    }
}

// "URL:" in any case, which parsing drops.
bool StartsWithUrlPrefix(std::string_view text)
{
    constexpr std::string_view Prefix = "url:";
    if (text.size() < Prefix.size()) {
        return false;
    }
    for (std::size_t index = 0; index < Prefix.size(); ++index) {
        const char lower =
            text[index] >= 'A' && text[index] <= 'Z' ? static_cast<char>(text[index] - 'A' + 'a') : text[index];
        if (lower != Prefix[index]) {
            return false;
        }
    }
    return true;
}

// The composed text parses again, to the parts it was written from, when the parts say how to read
// it: a host after a scheme; a host without user information and with a port of digits, if any;
// or neither scheme nor host. Otherwise a path after a scheme alone comes back with a "/" that
// makes it a host or an authority, and a ":" in user information or in a port can read as the
// end of a scheme. A composed text that starts with "URL:" (a scheme or a host "URL") loses that
// as the prefix. A flag whose part has no place in the text (an empty password after an empty
// login, an empty login without a host) is lost.
void RoundTrip(const UrlComponents<char>& url, const oxa::string8_t& composed)
{
    const bool userInformation = !url.login.Empty() || url.emptyLogin != 0;
    const auto port = url.port.View();
    const bool digitPort = std::all_of(port.begin(), port.end(), [](char unit) { return unit >= '0' && unit <= '9'; });
    const bool readable =
        url.host.Empty() ? url.scheme.Empty() : !url.scheme.Empty() || (!userInformation && digitPort);
    if (!readable || StartsWithUrlPrefix(composed.view())) {
        return;
    }
    const auto again = Parse(composed.view());
    Require(!again.error, "the composed text parses again");
    const auto ranges = Ranges(url);
    const auto rangesAgain = Ranges(again.url);
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        Require(ranges[index]->View() == rangesAgain[index]->View(), "the composed text gives the same parts");
    }
    Require(again.url.emptyQuery == url.emptyQuery && again.url.emptyFragment == url.emptyFragment,
            "the composed text keeps empty queries and fragments");
    if (!url.host.Empty()) {
        Require(again.url.emptyLogin == url.emptyLogin, "the composed text keeps an empty login");
    }
    if (!url.login.Empty()) {
        Require(again.url.emptyPassword == url.emptyPassword, "the composed text keeps an empty password");
    }
    const auto composedAgain = Compose(again.url);
    Require(composedAgain && *composedAgain == composed, "composing a composed text again changes nothing");
}

// Trimming composes the scheme, host, path and query of the parse, and nothing else.
void CheckTrim(std::string_view text, const Parsed<char>& parsed)
{
    std::optional<oxa::string8_t> expected;
    if (!parsed.error) {
        UrlComponents<char> kept;
        kept.scheme = parsed.url.scheme;
        kept.host = parsed.url.host;
        kept.path = parsed.url.path;
        kept.query = parsed.url.query;
        expected = Compose(kept);
    }
    std::optional<oxa::string8_t> trimmed;
    try {
        trimmed = oxa::network::TrimUrl(oxa::string8_t(text));
    } catch (const oxa::network::UrlSyntaxError&) {
        trimmed = std::nullopt;
    }
    Require(trimmed == expected, "trimming keeps scheme, host, path and query");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto narrow = Parse(text);
    const auto wideText = Widen(text);
    const auto wide = Parse(std::u16string_view(wideText));
    CheckSameDecisions(narrow, text, wide, wideText);
    CheckTrim(text, narrow);
    if (narrow.error) {
        return 0;
    }
    CheckWithin(narrow.url, text);
    CheckWithin(wide.url, std::u16string_view(wideText));

    const auto composed = Compose(narrow.url);
    const auto wideComposed = Compose(wide.url);
    if (!composed || !wideComposed) {
        Require(!composed && !wideComposed, "both widths compose alike");
        return 0;
    }
    Require(Widen(composed->view()) == wideComposed->view(), "both widths compose the same text");
    RoundTrip(narrow.url, *composed);
    return 0;
}
