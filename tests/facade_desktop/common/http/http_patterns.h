// The regular expressions that Content-Type values and meta tags were first matched with, as the
// oracle of the linear scans that replaced them. An answer is empty where the expression library
// gives up on an input (it throws when backtracking grows too large).
#pragma once

#include <boost/regex.hpp>

#include <cstddef>
#include <locale>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::test {

struct PatternFields
{
    std::string mediaType;
    std::string charset;

    friend bool operator==(const PatternFields&, const PatternFields&) = default;
};

// Built anew on each call, so that the expression takes the global locale of the moment.
inline std::optional<PatternFields> CrackByPattern(std::string_view value)
{
    const boost::regex pattern(R"(^\s{0,}(([a-z,/,-]{0,})\s{0,})?\s{0,}(\s{0,};\s{0,}charset=(\S{1,}))? {0,}$)");
    boost::match_results<std::string_view::const_iterator> match;
    try {
        if (boost::regex_match(value.begin(), value.end(), match, pattern)) {
            return PatternFields{match[2].str(), match[4].str()};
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
    return PatternFields{std::string(mediaType), {}};
}

inline std::optional<std::string> MetaCharsetByPattern(std::string_view text)
{
    const boost::regex pattern(R"(<meta\s[^>]*charset\s*=\s*([^\s;">]+)[^>]*>)",
                               boost::regex::perl | boost::regex::icase);
    boost::match_results<std::string_view::const_iterator> match;
    try {
        if (boost::regex_search(text.begin(), text.end(), match, pattern)) {
            return match[1].str();
        }
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return std::string();
}

// `count` texts of up to `maxPieces` pieces each, drawn from `pieces` with a fixed seed, so that
// a failure shows again on the next run.
inline std::vector<std::string> Concatenations(std::span<const std::string_view> pieces, std::size_t count,
                                               std::size_t maxPieces)
{
    std::mt19937 random(count);
    std::uniform_int_distribution<std::size_t> length(0, maxPieces);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::vector<std::string> texts(count);
    for (auto& text : texts) {
        for (std::size_t index = length(random); index > 0; --index) {
            text += pieces[piece(random)];
        }
    }
    return texts;
}

} // namespace wz::test
