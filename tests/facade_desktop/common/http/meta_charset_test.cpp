/*
 * Tests the scan that extracts a charset from HTML meta tags, in three ways. A table fixes the
 * answers and holds both the scan and the regular expression from http_patterns.h to them;
 * generated texts then compare the two directly; very long inputs go to the scan alone.
 * MetaCharset adapts text to the byte range that the scan takes, and an empty string means that no
 * charset was found.
 */
#include "facade_desktop/common/http/meta_charset.h"
#include "http_patterns.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using wz::test::MetaCharsetByPattern;

// Copies the result into a std::string, so it compares directly with the table's text and with the
// pattern's answer.
std::string MetaCharset(std::string_view text)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the scan takes bytes.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    return std::string(wz::http::extract_meta_charset(begin, begin + text.size()).view());
}

struct MetaCase
{
    std::string_view text;
    std::string_view charset;
};

// A value ends at white space, `;`, `"` or `>` and needs at least one character, so
// `charset="koi8-r"` gives nothing, while a single quote is an ordinary character and stays in the
// answer. The tag must be closed by `>`. In `charset=charset=charset=>` the last name has no
// value, so the one before it counts and its value is "charset=".
const MetaCase MetaCases[] = {
    {R"(<meta http-equiv="Content-Type" content="text/html; charset=koi8-r">)", "koi8-r"},
    {"<META CHARSET = gb2312>", "gb2312"},
    {"<meta charset=utf-8>", "utf-8"},
    {"<meta\tcharset=x;y>", "x"},
    {R"(<meta charset="koi8-r">)", ""},
    {"<meta charset='koi8-r'>", "'koi8-r'"},
    {"", ""},
    {"<meta charset=a", ""},
    {"<metacharset=x>", ""},
    {"<meta>charset=x>", ""},
    {"<meta charset= ;>", ""},
    // The first tag that names one wins; within a tag, the last name.
    {"<html><meta charset=a><meta charset=b>", "a"},
    {R"(<meta charset="x"><meta charset=y>)", "y"},
    {"<meta charset=a charset=b>", "b"},
    {R"(<meta charset=a charset="b">)", "a"},
    {"<meta charset=a charset=b=charset=c>", "c"},
    {"<meta <meta charset=x>", "x"},
    {"<meta <meta <meta ", ""},
    {"<meta <meta <meta >", ""},
    {"<meta charset=charset=charset=>", "charset="},
    {"<meta name=a\ncharset\n=\nb\n><p>", "b"},
};

void PrintTo(const MetaCase& value, std::ostream* out)
{
    *out << value.text;
}

class MetaCharsetOf : public ::testing::TestWithParam<MetaCase>
{};

// The pattern is held to the table as well, so a wrong oracle shows here before the generated
// texts rely on it.
TEST_P(MetaCharsetOf, GivesThePatternsAnswer)
{
    const auto& [text, charset] = GetParam();
    EXPECT_EQ(MetaCharset(text), charset) << text;
    EXPECT_EQ(MetaCharsetByPattern(text), charset) << text;
}

INSTANTIATE_TEST_SUITE_P(Texts, MetaCharsetOf, ::testing::ValuesIn(MetaCases));

// Whole tokens and fragments in mixed case, so that joined pieces often come close to a valid tag.
// The NUL piece needs its explicit length: built from a plain literal it would be empty.
constexpr std::array<std::string_view, 22> Pieces = {"<meta",   "<META",
                                                     "<MeTa",   " ",
                                                     "\t",      "\n",
                                                     ">",       "charset",
                                                     "CHARSET", "ChArSeT",
                                                     "=",       "\"",
                                                     ";",       "koi8-r",
                                                     "x",       "<",
                                                     "<meta ",  "charset=",
                                                     "'",       "a>",
                                                     "\xA0",    std::string_view("\0", 1)};

TEST(MetaCharsetOfGeneratedTexts, AgreesWithThePattern)
{
    // Makes 20000 texts of 0 to 14 pieces. The count is also the seed, so changing it changes the
    // texts.
    for (const auto& text : wz::test::Concatenations(Pieces, 20000, 14)) {
        // If the pattern gives up it returns nullopt, which never equals the wrapped answer, so
        // the test would fail rather than skip that text. Short texts keep this from happening.
        ASSERT_EQ(std::optional(MetaCharset(text)), MetaCharsetByPattern(text)) << text;
    }
}

// Inputs on which a backtracking expression gives up, or a scan that went back would take
// quadratic time: the answers are those the pattern gives on their short forms in the table above.
TEST(MetaCharsetOfRepeatedOpenings, Answers)
{
    // 100000 openings of six characters make 600000 characters with no `>` at all.
    std::string openings;
    for (int index = 0; index < 100000; ++index) {
        openings += "<meta ";
    }
    EXPECT_EQ(MetaCharset(openings), "");
    EXPECT_EQ(MetaCharset(openings + ">"), "");
    EXPECT_EQ(MetaCharset(openings + "charset=x>"), "x");
    // One tag with 100000 names: the last has no value, so the answer is the text after the name
    // before it, as in the short form.
    std::string keys = "<meta ";
    for (int index = 0; index < 100000; ++index) {
        keys += "charset=";
    }
    EXPECT_EQ(MetaCharset(keys + ">"), "charset=");
    // Here the tags are closed but name no charset, so the scan has to move past 100000 complete
    // tags to reach the last one.
    std::string tags;
    for (int index = 0; index < 100000; ++index) {
        tags += "<meta a>";
    }
    EXPECT_EQ(MetaCharset(tags), "");
    EXPECT_EQ(MetaCharset(tags + "<meta charset=x>"), "x");
}

} // namespace
