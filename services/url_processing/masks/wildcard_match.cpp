#include "services/url_processing/masks/url_mask.h"

#include <cstddef>
#include <cstdint>

namespace wz::services::url_processing {
namespace {

constexpr char16_t StarUnit = u'*';
constexpr std::u16string_view LoneStar = u"*";
constexpr std::size_t NoStar = std::u16string_view::npos;

bool IsHostNameUnit(char16_t unit) noexcept
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'.' || unit == u'-';
}

bool IsLiteralStar(std::u16string_view pattern, std::size_t at) noexcept
{
    return at + 1 < pattern.size() && pattern[at + 1] == StarUnit;
}

} // namespace

bool WildcardMatch(std::u16string_view text, std::u16string_view pattern, bool hostRule) noexcept
{
    std::size_t textAt = 0;
    std::size_t patternAt = 0;
    // The one backtracking point: where the pattern resumes after the last single star, and how
    // far into the text that star has reached.
    std::size_t resumeAt = NoStar;
    std::size_t starReach = 0;
    std::uint32_t stars = 0;

    while (textAt < text.size()) {
        if (patternAt < pattern.size() && pattern[patternAt] == StarUnit) {
            if (!IsLiteralStar(pattern, patternAt)) {
                ++stars;
                resumeAt = ++patternAt;
                starReach = textAt;
                continue;
            }
            if (text[textAt] == StarUnit) {
                patternAt += 2;
                ++textAt;
                continue;
            }
        } else if (patternAt < pattern.size() && pattern[patternAt] == text[textAt]) {
            ++patternAt;
            ++textAt;
            continue;
        }

        if (resumeAt == NoStar) {
            return false;
        }
        // The leading "*." of a host pattern stands for sub-domains: it must not reach past the
        // host into a path that merely ends like the host.
        if (hostRule && stars == 1 && !IsHostNameUnit(text[starReach])) {
            return false;
        }
        textAt = ++starReach;
        patternAt = resumeAt;
    }
    const std::u16string_view rest = pattern.substr(patternAt);
    return rest.empty() || rest == LoneStar;
}

} // namespace wz::services::url_processing
