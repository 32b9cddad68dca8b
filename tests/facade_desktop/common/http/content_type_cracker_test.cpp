/*
 * Checks how ContentTypeCracker splits a Content-Type value into media type and charset, with
 * CrackByPattern as the reference. Both answers are compared as PatternFields, first on a table
 * with written-out results, then on generated strings, then under a changed global locale. Values
 * with very long blank runs are compared with fixed answers alone.
 */
#include "facade_desktop/common/http/content_type_cracker.h"
#include "http_patterns.h"

#include <gtest/gtest.h>

#include <array>
#include <locale>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using wz::http::ContentTypeCracker;
using wz::test::CrackByPattern;
using wz::test::PatternFields;

PatternFields Crack(std::string_view value)
{
    const auto fields = ContentTypeCracker().Crack(value);
    // Copies both views into strings, so the result does not depend on `fields`, which ends with
    // this function.
    return {std::string(fields.mediaType.view()), std::string(fields.charset.view())};
}

struct CrackCase
{
    std::string_view value;
    std::string_view mediaType;
    std::string_view charset;
};

// A charset runs on past a semicolon, so `charset=a;b=c` gives `a;b=c`. Spaces after it are
// dropped, while a closing tab costs the whole charset. The media type survives in each row where
// the charset is lost.
const CrackCase CrackCases[] = {
    {"text/html; charset=UTF-8", "text/html", "UTF-8"},
    {"text/html;charset=utf-8", "text/html", "utf-8"},
    {"text/html", "text/html", ""},
    {"", "", ""},
    {"; charset=koi8-r", "", "koi8-r"},
    {" \t text/html \t ;  charset=a;b=c  ", "text/html", "a;b=c"},
    // Only the strict form keeps its charset.
    {"Text/HTML; charset=utf-8", "Text/HTML", ""},
    {"application/vnd.ms-excel", "application/vnd.ms-excel", ""},
    {" image/png ; q", "image/png", ""},
    {"text/html; Charset=utf-8", "text/html", ""},
    {"text/html; charset=", "text/html", ""},
    {"text/html; charset=utf-8\t", "text/html", ""},
    {"multipart/form-data; boundary=x", "multipart/form-data", ""},
    {"text/html\n; charset=x\n", "text/html", ""},
    {"text/html   ; x=y", "text/html", ""},
    {"text/html\t\t; charset=x  ", "text/html", "x"},
};

// GoogleTest finds this by argument-dependent lookup and names a failing parameter by its header
// value.
void PrintTo(const CrackCase& value, std::ostream* out)
{
    *out << '"' << value.value << '"';
}

class ContentTypeCrack : public ::testing::TestWithParam<CrackCase>
{};

TEST_P(ContentTypeCrack, GivesThePatternsAnswer)
{
    const auto& [value, mediaType, charset] = GetParam();
    const PatternFields expected{std::string(mediaType), std::string(charset)};
    EXPECT_EQ(Crack(value), expected) << '"' << value << '"';
    EXPECT_EQ(CrackByPattern(value), expected) << '"' << value << '"';
}

INSTANTIATE_TEST_SUITE_P(Values, ContentTypeCrack, ::testing::ValuesIn(CrackCases));

// Fragments chosen to collide: near misses of the `charset=` keyword, each kind of blank, and
// bytes outside the token characters. The NUL needs its explicit length, because a view built from
// the bare literal would be empty.
constexpr std::array<std::string_view, 24> Pieces = {
    "text/html", "a",  "Z",     "-",  ",",    "/",  ";",        " ",
    " ",         "\t", "\n",    "\v", "\f",   "\r", "charset=", "Charset=",
    "charset",   "=",  "utf-8", "\"", "\xA0", "+",  ".",        std::string_view("\0", 1)};

TEST(ContentTypeCrackOfGeneratedValues, AgreesWithThePattern)
{
    for (const auto& value : wz::test::Concatenations(Pieces, 20000, 10)) {
        // Stops at the first disagreement, so one difference does not flood the log.
        ASSERT_EQ(std::optional(Crack(value)), CrackByPattern(value)) << '"' << value << '"';
    }
}

// A locale in which the byte 0xA0 is white space, as in single-byte Latin locales.
std::locale WithSpaceA0()
{
    // The facet keeps a pointer to this table and does not copy it, so the table is static and
    // outlives each locale built on it.
    static const auto Table = [] {
        std::array<std::ctype_base::mask, std::ctype<char>::table_size> masks{};
        const auto* classic = std::ctype<char>::classic_table();
        std::copy(classic, classic + masks.size(), masks.begin());
        masks[0xA0] = std::ctype_base::space;
        return masks;
    }();
    return {std::locale::classic(), new std::ctype<char>(Table.data())};
}

TEST(ContentTypeCrackUnderAnotherLocale, TakesItsWhiteSpace)
{
    // The global locale is process-wide, so the old one is kept and put back before the checks.
    const auto previous = std::locale::global(WithSpaceA0());
    // The literal is split because a hex escape takes all hex digits that follow: `\xA0c` would
    // read the `c` of `charset` as part of the number.
    const std::string value = "\xA0text/html\xA0;\xA0"
                              "charset=x";
    const auto answer = Crack(value);
    const auto expected = CrackByPattern(value);
    // The capital T rules out the strict form, so this shows that the looser path trims by the
    // locale too.
    const auto fallback = Crack("\xA0Text\xA0");
    std::locale::global(previous);
    EXPECT_EQ(answer, (PatternFields{"text/html", "x"}));
    EXPECT_EQ(expected, answer);
    EXPECT_EQ(fallback.mediaType, "Text");
}

// Long white-space runs, where a backtracking expression gives up: the scan still answers, as the
// pattern does on the short forms of these values in the table above.
TEST(ContentTypeCrackOfLongBlankRuns, Answers)
{
    std::string value = "text/html";
    value.append(150, ' ').append("; x=y");
    EXPECT_EQ(Crack(value), (PatternFields{"text/html", ""}));
    std::string strict = "text/html";
    strict.append(1500, '\t').append("; charset=x").append(1500, ' ');
    EXPECT_EQ(Crack(strict), (PatternFields{"text/html", "x"}));
}

} // namespace
