// Filling a block page through PageText with a fuzzed template, URL, false-positive link and
// localized texts, in the order a page fills them.
//
// Properties: the page is what one string gives when every inserted value stands in as a token
// that no placeholder can match, and is put back at the end (so no value is ever searched, while
// texts are); where no value holds a character of any placeholder, that is also what plain
// replacement of every placeholder in one string gives; the escapes leave no character that could
// end an attribute or open a tag.
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "fuzz/check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
