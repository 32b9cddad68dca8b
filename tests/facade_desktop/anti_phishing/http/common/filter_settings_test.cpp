// What the filter factories' six bytes mean for the analyzers, and which bodies the heuristic
// engine may read.
#include "facade_desktop/anti_phishing/http/common/filter_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using wz::anti_phishing::HttpFilterSettings;

// The six setting bytes and the analyzer settings expected from them. There is no name, so a
// failed case is recognized by the bytes that PrintTo writes.
struct SettingsCase
{
    HttpFilterSettings settings;
    std::uint32_t expectMode;
    std::uint32_t expectSendStatistics;
    friend void PrintTo(const SettingsCase& testCase, std::ostream* stream)
    {
        // The fields are widened to int because a stream would write a byte as a character, and a
        // 0 or 1 would be unreadable.
        const HttpFilterSettings& s = testCase.settings;
        *stream << "{" << int{s.enabled} << ", " << int{s.useHeuristicAnalyzer} << ", " << int{s.protectionLevel}
                << ", " << int{s.useCloudAnalyzer} << ", " << int{s.sendStatistics} << ", " << int{s.checkContentType}
                << "}";
    }
};

class AnalyzerSettings : public ::testing::TestWithParam<SettingsCase>
{};

// The filters never let the analyzer wait for the cloud.
TEST_P(AnalyzerSettings, TheCloudAndTheEngineChooseTheMode)
{
    const auto converted = wz::anti_phishing::ConvertToAnalyzerSettings(GetParam().settings);
    EXPECT_EQ(converted.mode, GetParam().expectMode);
    EXPECT_EQ(converted.sendStatistics, GetParam().expectSendStatistics);
    // Holds in every row, also where useCloudAnalyzer is set: using the cloud and waiting for it
    // are separate settings.
    EXPECT_EQ(converted.requestCloud, 0);
}

// The engine adds 1 to the mode and the cloud adds 2. Any nonzero byte counts as on: 7 and 9 in
// the third row give 1 + 2 = 3, and statistics of 2 or 255 become 1. The protection level doesn't
// change the mode: the second and third rows both have 3 and differ only by the cloud.
INSTANTIATE_TEST_SUITE_P(Settings, AnalyzerSettings,
                         ::testing::Values(SettingsCase{{1, 0, 2, 1, 1, 1}, 2, 1},
                                           SettingsCase{{1, 1, 3, 0, 0, 1}, 1, 0},
                                           SettingsCase{{1, 7, 3, 9, 2, 0}, 3, 1},
                                           SettingsCase{{0, 0, 0, 0, 0, 0}, 0, 0},
                                           SettingsCase{{1, 0, 1, 0, 255, 1}, 0, 1}));

struct ContentTypeCase
{
    std::string_view mediaType;
    bool expect;
    friend void PrintTo(const ContentTypeCase& testCase, std::ostream* stream)
    {
        *stream << '"' << testCase.mediaType << '"';
    }
};

class HeuristicContentType : public ::testing::TestWithParam<ContentTypeCase>
{};

TEST_P(HeuristicContentType, TheThreeTextTypesInAnyCaseAndWhatExtendsThem)
{
    EXPECT_EQ(wz::anti_phishing::IsHeuristicContentType(GetParam().mediaType), GetParam().expect)
        << GetParam().mediaType;
}

// The match is a prefix match that ignores case. "text/htmlx" passes because it starts with
// "text/html", and "text/htm" fails because it is one letter short. Nothing is trimmed, so a
// leading space fails, and so does an empty type.
INSTANTIATE_TEST_SUITE_P(MediaTypes, HeuristicContentType,
                         ::testing::Values(ContentTypeCase{"text/html", true},
                                           ContentTypeCase{"text/webviewhtml", true},
                                           ContentTypeCase{"text/plain", true}, ContentTypeCase{"Text/HTML", true},
                                           ContentTypeCase{"TEXT/PLAIN", true}, ContentTypeCase{"text/htmlx", true},
                                           ContentTypeCase{"text/htm", false}, ContentTypeCase{"text/css", false},
                                           ContentTypeCase{"application/xhtml+xml", false},
                                           ContentTypeCase{" text/html", false}, ContentTypeCase{"", false}));

} // namespace
