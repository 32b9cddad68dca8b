#include "internal/platform/sid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using oxa::platform::SidToString;
using oxa::platform::StringToSid;
namespace result = oxa::result;

using Bytes = std::vector<std::uint8_t>;

std::string Narrow(std::u16string_view text)
{
    return std::filesystem::path(text).string();
}

struct RoundTrip
{
    std::u16string text;
    Bytes sid;
};

void PrintTo(const RoundTrip& sid, std::ostream* out)
{
    *out << Narrow(sid.text);
}

class SidRoundTrip : public testing::TestWithParam<RoundTrip>
{};

TEST_P(SidRoundTrip, ConvertsBothWays)
{
    const auto& [text, sid] = GetParam();
    Bytes parsed;
    ASSERT_EQ(StringToSid(text, parsed), result::Ok) << Narrow(text);
    EXPECT_EQ(parsed, sid) << Narrow(text);
    std::u16string formatted;
    ASSERT_EQ(SidToString(sid, formatted), result::Ok) << Narrow(text);
    EXPECT_EQ(formatted, text);
}

INSTANTIATE_TEST_SUITE_P(
    Sids, SidRoundTrip,
    testing::Values(RoundTrip{u"S-1-5-18", {1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0}},
                    RoundTrip{u"S-1-5-32-544", {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0}},
                    RoundTrip{u"S-1-1-0", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
                    RoundTrip{u"S-1-0", {1, 0, 0, 0, 0, 0, 0, 0}},
                    RoundTrip{u"S-1-5-4294967295", {1, 1, 0, 0, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}},
                    RoundTrip{u"S-1-4294967295-1", {1, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}},
                    // From 2^32 on, the authority is written as 12 hexadecimal digits.
                    RoundTrip{u"S-1-0x000100000000-7", {1, 1, 0, 1, 0, 0, 0, 0, 7, 0, 0, 0}},
                    RoundTrip{u"S-1-0x123456789ABC-7", {1, 1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 7, 0, 0, 0}}));

TEST(StringToSid, AcceptsTheOtherSpellingsOfASid)
{
    const Bytes system{1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0};
    for (const std::u16string text : {u"s-1-5-18", u"S-1-0x5-18", u"S-1-0X000000000005-18", u"S-01-5-018"}) {
        Bytes parsed;
        EXPECT_EQ(StringToSid(text, parsed), result::Ok) << Narrow(text);
        EXPECT_EQ(parsed, system) << Narrow(text);
    }
}

TEST(StringToSid, TakesFifteenSubAuthoritiesAndNoMore)
{
    std::u16string text = u"S-1-5";
    for (int index = 1; index <= 15; ++index) {
        text.push_back(u'-');
        for (const char digit : std::to_string(index)) {
            text.push_back(static_cast<char16_t>(digit));
        }
    }
    Bytes parsed;
    ASSERT_EQ(StringToSid(text, parsed), result::Ok);
    ASSERT_EQ(parsed.size(), 8U + 15 * 4);
    EXPECT_EQ(parsed[1], 15);
    EXPECT_EQ(parsed.back(), 0);
    EXPECT_EQ(parsed[parsed.size() - 4], 15);
    std::u16string formatted;
    ASSERT_EQ(SidToString(parsed, formatted), result::Ok);
    EXPECT_EQ(formatted, text);

    text.append(u"-16");
    EXPECT_EQ(StringToSid(text, parsed), result::InvalidSid);
}

TEST(StringToSid, RefusesTextThatIsNoSidAndLeavesTheBytes)
{
    const std::u16string_view texts[] = {u"",
                                         u"S",
                                         u"S-",
                                         u"S-1",
                                         u"S-1-",
                                         u"X-1-5-18",
                                         u"S1-5-18",
                                         u"S-2-5-18",
                                         u"S-0-5-18",
                                         u"S-1-5-",
                                         u"S-1--18",
                                         u"S-1-5-18-",
                                         u"-S-1-5-18",
                                         u" S-1-5-18",
                                         u"S-1-5-18 ",
                                         u"S-1-5-+18",
                                         u"S-1-5--18",
                                         u"S-1-5-4294967296",
                                         u"S-1-5-99999999999999999999999",
                                         u"S-1-4294967296-1",
                                         u"S-1-0x1000000000000-1",
                                         u"S-1-0x-1",
                                         u"S-1-0xG-1",
                                         u"S-1-5-1a",
                                         u"S-1-5-\uFF11",
                                         std::u16string_view(u"S-1-5-18\0", 9)};
    for (const auto text : texts) {
        Bytes sid{9, 9};
        EXPECT_EQ(StringToSid(text, sid), result::InvalidSid) << Narrow(text);
        EXPECT_EQ(sid, (Bytes{9, 9})) << Narrow(text);
    }
}

TEST(SidToString, RefusesBytesThatAreNoSidAndLeavesTheText)
{
    Bytes sixteenSubAuthorities(8 + 16 * 4, 0);
    sixteenSubAuthorities[0] = 1;
    sixteenSubAuthorities[1] = 16;
    for (const auto& sid : {
             Bytes{},
             Bytes{1},
             Bytes{1, 0, 0, 0, 0, 0, 0},
             // The count promises more sub-authorities than the bytes hold.
             Bytes{1, 1, 0, 0, 0, 0, 0, 5},
             Bytes{1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0},
             Bytes{1, 2, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0},
             Bytes{1, 0xFF, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0},
             Bytes{2, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0},
             Bytes{0, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0},
             sixteenSubAuthorities,
         }) {
        std::u16string text = u"unchanged";
        EXPECT_EQ(SidToString(sid, text), result::InvalidSid) << testing::PrintToString(sid);
        EXPECT_EQ(text, u"unchanged") << testing::PrintToString(sid);
    }
}

TEST(SidToString, ReadsOnlyTheBytesTheCountNames)
{
    std::u16string text;
    ASSERT_EQ(SidToString(Bytes{1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0, 0xEE}, text), result::Ok);
    EXPECT_EQ(text, u"S-1-5-18");
}

} // namespace
