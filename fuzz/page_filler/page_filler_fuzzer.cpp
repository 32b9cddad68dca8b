// Filling a block page through PageText with a fuzzed template, URL, false-positive link and
// localized texts, in the order a page fills them.
//
// Properties: the page is what one string gives when every inserted value stands in as a token
// that no placeholder can match, and is put back at the end (so no value is ever searched, while
// texts are); where no value holds a character of any placeholder, that is also what plain
// replacement of every placeholder in one string gives; the escapes leave no character that could
// end an attribute or open a tag, and every "&" they leave begins one of their entities, so that
// the escaped URL stands for the URL exactly; the digest, unescaped, is the whole URL up to 40
// bytes, or else its first 40 bytes and "<...>", cut back to the start of a character that holds
// byte 40.
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "fuzz/check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using wz::fuzz::Require;
namespace response_provider = wz::response_provider;

// Fields of the input, in this order, are separated by this byte.
constexpr char FieldSeparator = '\x1F';
// A token is these two bytes around a value's number; the input never holds them.
constexpr char TokenOpen = '\x01';
constexpr char TokenClose = '\x02';

enum Field : std::size_t
{
    TemplateField,
    UrlField,
    LinkField,
    SourceTextField,
    WarningTextField,
    StampTextField,
    FieldCount
};

constexpr std::string_view Marker = "<!-- ZT-WZ-ResponseTemplate AntiMalwareCloud -->";

constexpr std::size_t DigestLength = 40;
constexpr std::string_view DigestCutMark = "<...>";
// The bytes that a UTF-8 character may have after its lead byte.
constexpr std::size_t MostContinuations = 3;
constexpr unsigned char ContinuationMask = 0xC0;
constexpr unsigned char ContinuationTag = 0x80;

std::array<std::string, FieldCount> SplitFields(std::string_view input)
{
    std::array<std::string, FieldCount> fields;
    std::size_t field = 0;
    for (const char byte : input) {
        if (byte == FieldSeparator && field + 1 < FieldCount) {
            ++field;
        } else if (byte != TokenOpen && byte != TokenClose) {
            fields[field].push_back(byte);
        }
    }
    return fields;
}

// One step of a page's filling: a placeholder and what replaces it, a value or a text.
struct Step
{
    std::string placeholder;
    std::string replacement;
    bool isValue;
};

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view replacement)
{
    std::string result;
    std::size_t position = 0;
    for (std::size_t found = text.find(placeholder); found != std::string::npos;
         found = text.find(placeholder, position)) {
        result.append(text, position, found - position).append(replacement);
        position = found + placeholder.size();
    }
    result.append(text, position);
    text = std::move(result);
}

std::string Token(std::size_t index)
{
    return std::string(1, TokenOpen) + std::to_string(index) + TokenClose;
}

// The page as one string, each value standing in as its token until the end. An empty value
// inserts nothing, so it needs no token.
std::string TokenReference(const std::string& pageTemplate, const std::vector<Step>& steps)
{
    const auto tokenized = [](const Step& step) { return step.isValue && !step.replacement.empty(); };
    std::string text = pageTemplate;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        ReplaceAll(text, step.placeholder, tokenized(step) ? Token(index) : step.replacement);
    }
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (tokenized(steps[index])) {
            ReplaceAll(text, Token(index), steps[index].replacement);
        }
    }
    return text.append(Marker);
}

std::string PlainReference(const std::string& pageTemplate, const std::vector<Step>& steps)
{
    std::string text = pageTemplate;
    for (const Step& step : steps) {
        ReplaceAll(text, step.placeholder, step.replacement);
    }
    return text.append(Marker);
}

bool HoldsPlaceholderCharacter(std::string_view value, const std::vector<Step>& steps)
{
    return std::any_of(steps.begin(), steps.end(), [value](const Step& step) {
        return value.find_first_of(step.placeholder) != std::string_view::npos;
    });
}

// The text that `escaped` stands for; nothing when an "&" in it begins none of the entities.
std::optional<std::string> Unescape(std::string_view escaped)
{
    constexpr std::array<std::pair<std::string_view, char>, 4> Entities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}}};
    std::string text;
    while (!escaped.empty()) {
        if (escaped.front() != '&') {
            text.push_back(escaped.front());
            escaped.remove_prefix(1);
            continue;
        }
        const auto entity = std::find_if(Entities.begin(), Entities.end(),
                                         [escaped](const auto& known) { return escaped.starts_with(known.first); });
        if (entity == Entities.end()) {
            return std::nullopt;
        }
        text.push_back(entity->second);
        escaped.remove_prefix(entity->first.size());
    }
    return text;
}

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & ContinuationMask) == ContinuationTag;
}

// How many bytes the character led by `lead` has: the count of its leading one bits (one for
// ASCII and for anything that leads no character).
std::size_t AnnouncedLength(char lead)
{
    std::size_t ones = 0;
    for (unsigned bits = static_cast<unsigned char>(lead); (bits & 0x80U) != 0; bits <<= 1U) {
        ++ones;
    }
    return ones >= 2 && ones <= MostContinuations + 1 ? ones : 1;
}

// Where the digest of `url` cuts it: at 40 bytes, or at the lead byte of a character that holds
// byte 40 (a lead before it that announces a length past it, followed by continuation bytes only
// up to and including byte 40).
std::size_t ExpectedCut(std::string_view url)
{
    for (std::size_t start = DigestLength - MostContinuations; start < DigestLength; ++start) {
        const bool continued = std::all_of(url.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                                           url.begin() + static_cast<std::ptrdiff_t>(DigestLength) + 1, IsContinuation);
        if (!IsContinuation(url[start]) && start + AnnouncedLength(url[start]) > DigestLength && continued) {
            return start;
        }
    }
    return DigestLength;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const auto fields = SplitFields(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& url = fields[UrlField];

    const std::string escapedUrl(response_provider::EscapeHtml(url).view());
    const std::string digest(response_provider::MakeUrlDigest(url).view());
    const std::string link(response_provider::EscapeLink(fields[LinkField]).view());
    Require(escapedUrl.find_first_of("<>\"") == std::string::npos, "an escaped URL opens no tag and ends no attribute");
    Require(digest.find_first_of("<>\"") == std::string::npos, "a digest opens no tag and ends no attribute");
    Require(link.find_first_of("<>\"") == std::string::npos, "an escaped link ends no attribute");
    Require(Unescape(escapedUrl) == url, "the escaped URL stands for the URL, every \"&\" escaped");
    const std::string digestShows =
        url.size() <= DigestLength ? url : url.substr(0, ExpectedCut(url)).append(DigestCutMark);
    Require(Unescape(digest) == digestShows, "the digest is the URL, or its start cut at a character and \"<...>\"");

    const std::vector<Step> steps{{"%URLTOREPORT%", escapedUrl, true},
                                  {"%URLTOREPORTDIGEST%", digest, true},
                                  {"%DETECTSOURCE%", fields[SourceTextField], false},
                                  {"%FALSEPOSITIVEWARNURL%", link, true},
                                  {"$FalsePositiveWarn", fields[WarningTextField], false},
                                  {"$MessageGeneratedTimestamp", fields[StampTextField], false},
                                  {"%FALSEPOSITIVEWARNURL%", "", false},
                                  {"$FalsePositiveWarn", "", false}};

    response_provider::PageText page(fields[TemplateField]);
    for (const Step& step : steps) {
        if (step.isValue) {
            page.ReplaceWithValue(step.placeholder, step.replacement);
        } else {
            page.Replace(step.placeholder, step.replacement);
        }
    }
    page.Append(Marker);
    const std::string filled(page.Text().view());

    Require(filled == TokenReference(fields[TemplateField], steps), "no inserted value is searched again");
    const bool valuesArePlain = std::none_of(steps.begin(), steps.end(), [&steps](const Step& step) {
        return step.isValue && HoldsPlaceholderCharacter(step.replacement, steps);
    });
    if (valuesArePlain) {
        Require(filled == PlainReference(fields[TemplateField], steps),
                "without placeholder characters in values, the page is plain replacement");
    }
    return 0;
}
