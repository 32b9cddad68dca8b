// The meta-tag charset scan on any bytes, against the regular expression whose answers it keeps.
//
// Property: the answer is group 1 of the leftmost match of the case-insensitive expression, or
// empty when there is none. Inputs on which the expression library gives up (it throws when
// backtracking grows too large) are skipped: for those the scan is the only answer.
#include "facade_desktop/common/http/meta_charset.h"
#include "fuzz/check.h"

#include <boost/regex.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

std::optional<std::string_view> MetaCharsetByPattern(std::string_view text)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto charset = wz::http::extract_meta_charset(data, data + size);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const auto expected = MetaCharsetByPattern(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!expected) {
        return 0;
    }
    wz::fuzz::Require(charset.view() == *expected, "the charset is the pattern's");
    return 0;
}
