// The regular expressions that Content-Type values and meta tags were first matched with, as the
// oracle of the linear scans that replaced them, for the content_type and meta_charset fuzzers.
// An answer is empty where the expression library gives up on an input (it throws when
// backtracking grows too large): for those the scan is the only answer. The answers are views
// into the input. Each expression is built once, with the global locale of that moment.
#pragma once

#include <boost/regex.hpp>

#include <locale>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace wz::fuzz {

struct ContentTypeFields
{
    std::string_view mediaType;
    std::string_view charset;
};

// The expression's groups when the whole value matches; otherwise the text before the first ";",
// trimmed of white space, and no charset.
inline std::optional<ContentTypeFields> CrackByPattern(std::string_view value)
{
    static const boost::regex Pattern(R"(^\s{0,}(([a-z,/,-]{0,})\s{0,})?\s{0,}(\s{0,};\s{0,}charset=(\S{1,}))? {0,}$)");
    boost::match_results<std::string_view::const_iterator> match;
    try {
        if (boost::regex_match(value.begin(), value.end(), match, Pattern)) {
            const auto view = [](const auto& group) {
                return group.matched ? std::string_view(group.first, group.second) : std::string_view();
            };
            return ContentTypeFields{view(match[2]), view(match[4])};
        }
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    const std::locale locale;
    auto mediaType = value.substr(0, value.find(';'));
    while (!mediaType.empty() && std::isspace(mediaType.front(), locale)) {
        mediaType.remove_prefix(1);
    }
    while (!mediaType.empty() && std::isspace(mediaType.back(), locale)) {
        mediaType.remove_suffix(1);
    }
    return ContentTypeFields{mediaType, {}};
}

// Group 1 of the leftmost match of the case-insensitive expression, or empty when there is none.
inline std::optional<std::string_view> MetaCharsetByPattern(std::string_view text)
{
    static const boost::regex Pattern(R"(<meta\s[^>]*charset\s*=\s*([^\s;">]+)[^>]*>)",
                                      boost::regex::perl | boost::regex::icase);
    boost::match_results<std::string_view::const_iterator> match;
    try {
        if (boost::regex_search(text.begin(), text.end(), match, Pattern)) {
            return std::string_view(match[1].first, match[1].second);
        }
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return std::string_view();
}

} // namespace wz::fuzz
