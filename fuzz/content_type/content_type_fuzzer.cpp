// The Content-Type cracker on any bytes, against the regular expression whose answers it keeps.
//
// Property: the media type and the charset are those that the expression's groups give when the
// whole value matches, and otherwise the trimmed text before the first ";" and no charset. Inputs
// on which the expression library gives up (it throws when backtracking grows too large) are
// skipped: for those the scan is the only answer.
#include "facade_desktop/common/http/content_type_cracker.h"
#include "fuzz/check.h"

#include <boost/regex.hpp>

#include <cstddef>
#include <cstdint>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

struct Fields
{
    std::string_view mediaType;
    std::string_view charset;
};

std::optional<Fields> CrackByPattern(std::string_view value)
{
    static const boost::regex Pattern(R"(^\s{0,}(([a-z,/,-]{0,})\s{0,})?\s{0,}(\s{0,};\s{0,}charset=(\S{1,}))? {0,}$)");
    boost::match_results<std::string_view::const_iterator> match;
    try {
        if (boost::regex_match(value.begin(), value.end(), match, Pattern)) {
            const auto view = [](const auto& group) {
                return group.matched ? std::string_view(group.first, group.second) : std::string_view();
            };
            return Fields{view(match[2]), view(match[4])};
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
    return Fields{mediaType, {}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto fields = wz::http::ContentTypeCracker().Crack(value);
    const auto expected = CrackByPattern(value);
    if (!expected) {
        return 0;
    }
    wz::fuzz::Require(fields.mediaType.view() == expected->mediaType, "the media type is the pattern's");
    wz::fuzz::Require(fields.charset.view() == expected->charset, "the charset is the pattern's");
    return 0;
}
