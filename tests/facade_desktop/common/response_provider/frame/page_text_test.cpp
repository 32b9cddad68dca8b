// Filling a page text: placeholders in the page and in inserted texts are filled, inserted values
// never are; and the escapes of what a page shows from a request.
#include "facade_desktop/common/response_provider/frame/page_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

using wz::response_provider::EscapeHtml;
using wz::response_provider::EscapeLink;
using wz::response_provider::MakeUrlDigest;
using wz::response_provider::PageText;

// Copies the text into a string, so that nothing refers to what Text() returned once the
// expression has ended.
std::string TextOf(const PageText& page)
{
    return std::string(page.Text().view());
}

TEST(PageText, ReplacesEveryOccurrenceCaseSensitively)
{
    PageText page("$Key and $Key, not $KEY");
    page.Replace("$Key", "text");
    EXPECT_EQ(TextOf(page), "text and text, not $KEY");
}

TEST(PageText, FillsPlaceholdersThatAnInsertedTextBrings)
{
    PageText page("[$Outer]");
    // The order matters: "$Inner" comes into the page only with this text, so filling it first
    // would find nothing and leave it in the result.
    page.Replace("$Outer", "<$Inner>");
    page.Replace("$Inner", "filled");
    EXPECT_EQ(TextOf(page), "[<filled>]");
}

TEST(PageText, NeverSearchesAnInsertedValue)
{
    PageText page("%URL% $FalsePositiveWarn %URL%");
    // Both occurrences become values that hold "$FalsePositiveWarn". The Replace that follows
    // finds only the one that the page brought itself, and the last call finds no "%URLTOREPORT%"
    // at all.
    page.ReplaceWithValue("%URL%", "http://example.com/$FalsePositiveWarn");
    page.Replace("$FalsePositiveWarn", "warning");
    page.ReplaceWithValue("%URLTOREPORT%", "never");
    EXPECT_EQ(TextOf(page), "http://example.com/$FalsePositiveWarn warning http://example.com/$FalsePositiveWarn");
}

TEST(PageText, LeavesAnAppendedValueAlone)
{
    PageText page("$Key");
    // An appended piece counts as a value: of the two "$Key" in the page only the first, which
    // came with the constructor, is filled.
    page.Append(" $Key");
    page.Replace("$Key", "text");
    EXPECT_EQ(TextOf(page), "text $Key");
}

TEST(PageText, FindsAPlaceholderThatATextCompletes)
{
    // A text joins the page around it, as it would in one string.
    PageText page("%URL$Half");
    // "%URL" and the inserted "TOREPORT%" meet and form "%URLTOREPORT%", which the next call finds
    // across the seam. Text put in by Replace therefore has to stay searchable together with its
    // neighbours.
    page.Replace("$Half", "TOREPORT%");
    page.ReplaceWithValue("%URLTOREPORT%", "value");
    EXPECT_EQ(TextOf(page), "value");
}

TEST(PageText, KeepsAValueApartFromTheTextAroundIt)
{
    PageText page("%%A%B%");
    // The match starts at the second character: of "%%A%B%" the first percent sign stays in front
    // of the value and "B%" behind it.
    page.ReplaceWithValue("%A%", "URLTOREPORT");
    page.ReplaceWithValue("%URLTOREPORT%", "never");
    EXPECT_EQ(TextOf(page), "%URLTOREPORTB%");
}

TEST(PageText, JoinsTheTextAroundAnEmptyValue)
{
    // As in one string: nothing was inserted between the two halves.
    PageText page("%URLTO%EMPTY%REPORT%");
    // Taking out "%EMPTY%" leaves "%URLTO" next to "REPORT%", so the later call finds the whole
    // placeholder. An empty value must leave no boundary behind, unlike one with characters in it.
    page.ReplaceWithValue("%EMPTY%", "");
    page.ReplaceWithValue("%URLTOREPORT%", "value");
    EXPECT_EQ(TextOf(page), "value");
}

TEST(PageText, IgnoresAnEmptyPlaceholder)
{
    PageText page("text");
    // An empty string is found at every position, so a plain search and replace would insert
    // without end or between all the characters. Both forms have to leave the page as it is.
    page.Replace("", "x");
    page.ReplaceWithValue("", "y");
    EXPECT_EQ(TextOf(page), "text");
}

// One input and its expected output, shared by the three parameterised suites below; each suite
// passes the text to its own function.
struct EscapeCase
{
    const char* text;
    const char* escaped;
};

// GoogleTest finds this by argument-dependent lookup and names a failed case by its input; without
// it the report would show the raw bytes of the struct.
void PrintTo(const EscapeCase& escape, std::ostream* out)
{
    *out << '"' << escape.text << '"';
}

class HtmlEscaping : public testing::TestWithParam<EscapeCase>
{};

// Four characters become entities: less-than, greater-than, ampersand and double quote. The single
// quote, the dollar and the percent sign stay.
TEST_P(HtmlEscaping, WritesTheEntities)
{
    EXPECT_EQ(EscapeHtml(GetParam().text).view(), GetParam().escaped);
}

// The first case shows that the ampersands the function writes are not escaped again: "<" gives
// "&lt;" and not "&amp;lt;". The second shows that an entity already in the input is plain text,
// so its ampersand is escaped.
INSTANTIATE_TEST_SUITE_P(Texts, HtmlEscaping,
                         testing::Values(EscapeCase{"http://example.com/<b>&\"",
                                                    "http://example.com/&lt;b&gt;&amp;&quot;"},
                                         EscapeCase{"&lt;", "&amp;lt;"}, EscapeCase{"'plain' $text%", "'plain' $text%"},
                                         EscapeCase{"", ""}));

class LinkEscaping : public testing::TestWithParam<EscapeCase>
{};

// The double quote and the angle brackets are the characters encoded here, as %22, %3C and %3E;
// the first would end an attribute in double quotes.
TEST_P(LinkEscaping, PercentEncodesWhatWouldLeaveTheAttribute)
{
    EXPECT_EQ(EscapeLink(GetParam().text).view(), GetParam().escaped);
}

// The first link has to come out unchanged: the percent sign of "%20" is not encoded a second
// time, and "?", "&", "=" and "#" keep their meaning in the URL.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkEscaping,
    testing::Values(EscapeCase{"http://fp.example.com/open?u=a%20b&t=1#x", "http://fp.example.com/open?u=a%20b&t=1#x"},
                    EscapeCase{"http://x.example.com/\"><script>", "http://x.example.com/%22%3E%3Cscript%3E"},
                    EscapeCase{"", ""}));

class UrlDigest : public testing::TestWithParam<EscapeCase>
{};

// The limit of 40 counts bytes of the URL as given, before escaping. A longer URL is cut, moved
// back to the start of a character if need be, and closed with "<...>", which is shown escaped
// like the rest.
TEST_P(UrlDigest, CutsLongUrlsAtACharacterAndEscapes)
{
    EXPECT_EQ(MakeUrlDigest(GetParam().text).view(), GetParam().escaped);
}

// 40 bytes: "http://example.com/" (19) and 21 more.
constexpr const char* FortyBytes = "http://example.com/abcdefghijklmnopqrstu";

// Exactly 40 bytes pass without a mark; with 41 the last letter goes and the mark follows. The cut
// moves back only as far as it must: to 39 bytes for the split two-byte letter, to 38 for the
// four-byte character.
INSTANTIATE_TEST_SUITE_P(Urls, UrlDigest,
                         testing::Values(EscapeCase{FortyBytes, FortyBytes},
                                         EscapeCase{"http://example.com/abcdefghijklmnopqrstuv",
                                                    "http://example.com/abcdefghijklmnopqrstu&lt;...&gt;"},
                                         // 39 ASCII bytes and a two-byte letter: the letter would be split at byte 40.
                                         EscapeCase{"http://example.com/abcdefghijklmnopqrst\xC3\xA9",
                                                    "http://example.com/abcdefghijklmnopqrst&lt;...&gt;"},
                                         // A four-byte character that starts at byte 38.
                                         EscapeCase{"http://example.com/abcdefghijklmnopqrs\xF0\x9F\x98\x80z",
                                                    "http://example.com/abcdefghijklmnopqrs&lt;...&gt;"},
                                         // A character that ends at byte 40 is kept whole.
                                         EscapeCase{"http://example.com/abcdefghijklmnopqrs\xC3\xA9z",
                                                    "http://example.com/abcdefghijklmnopqrs\xC3\xA9&lt;...&gt;"},
                                         // A stray continuation byte belongs to no character: the cut stays.
                                         EscapeCase{"http://example.com/abcdefghijklmnopqrstu\x80z",
                                                    "http://example.com/abcdefghijklmnopqrstu&lt;...&gt;"},
                                         EscapeCase{"http://example.com/<b>&\"",
                                                    "http://example.com/&lt;b&gt;&amp;&quot;"}));

} // namespace
