/*
 * Maps two analyzer switches to one protection mode and the statistics switch to a flag, and
 * separately matches a media type against a fixed table of prefixes. Both conversions depend on
 * nothing but their arguments and constants, so they can be called in any order.
 */
#include "facade_desktop/anti_phishing/http/common/filter_settings.h"

#include <algorithm>
#include <array>

namespace wz::anti_phishing {
namespace {

using anti_phishing_facade::ProtectionMode;

constexpr std::array<std::string_view, 3> HeuristicContentTypes{"text/html", "text/webviewhtml", "text/plain"};

// Independent of the locale: 'T' becomes 't', while '/', digits and bytes outside ASCII pass
// through unchanged.
constexpr char AsciiLower(char character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

// The table's entries are lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) noexcept
{
    // The size test has to come first, because std::equal reads as many characters of the text as
    // the prefix has. "Text/HTML; charset=utf-8" matches "text/html"; "text/htm" is one character
    // short and fails, as does an empty type.
    return text.size() >= lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                      [](char expected, char actual) { return AsciiLower(actual) == expected; });
}

ProtectionMode ModeOf(const HttpFilterSettings& settings) noexcept
{
    // Any nonzero byte counts as on: cloud 1 with heuristic 0 gives DatabaseCloud, and both at 0
    // give Database.
    const bool cloud = settings.useCloudAnalyzer != 0;
    const bool heuristic = settings.useHeuristicAnalyzer != 0;
    if (cloud) {
        return heuristic ? ProtectionMode::DatabaseCloudHeuristic : ProtectionMode::DatabaseCloud;
    }
    return heuristic ? ProtectionMode::DatabaseHeuristic : ProtectionMode::Database;
}

} // namespace

anti_phishing_facade::PlainUrlAnalyzerSettings ConvertToAnalyzerSettings(const HttpFilterSettings& settings) noexcept
{
    anti_phishing_facade::PlainUrlAnalyzerSettings converted;
    converted.mode = static_cast<std::uint32_t>(ModeOf(settings));
    converted.sendStatistics = settings.sendStatistics != 0 ? anti_phishing_facade::SendStatisticsOn : 0;
    converted.requestCloud = 0;
    return converted;
}

bool IsHeuristicContentType(std::string_view mediaType) noexcept
{
    return std::any_of(HeuristicContentTypes.begin(), HeuristicContentTypes.end(),
                       [&](std::string_view type) { return StartsWithIgnoringCase(mediaType, type); });
}

} // namespace wz::anti_phishing
