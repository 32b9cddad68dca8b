/*
 * Checks which wildcard patterns ExpandMaskPatterns makes from a mask text, and in what order.
 * Each table row holds a text, the expansion flag and the expected list; the parameterized test
 * copies the returned patterns into owned strings and compares whole vectors, so a missing, extra
 * or swapped pattern fails. With the flag off, the rows expect the text back unchanged as the sole
 * pattern.
 */
#include "services/url_processing/masks/url_mask.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using wz::services::url_processing::ExpandMaskPatterns;

struct Expansion
{
    const char16_t* text;
    bool expandMask;
    std::vector<std::u16string> patterns;
};

void PrintTo(const Expansion& expansion, std::ostream* out)
{
    std::string text;
    // Narrowing a unit to a char keeps the text readable only for ASCII, which is what the tables
    // hold; it affects the printed label and not the comparison.
    for (const char16_t* unit = expansion.text; *unit != 0; ++unit) {
        text += static_cast<char>(*unit);
    }
    *out << "'" << text << "'" << (expansion.expandMask ? " expanded" : "");
}

class MaskPatterns : public ::testing::TestWithParam<Expansion>
{};

TEST_P(MaskPatterns, ComeInTheOrderTheyAreTried)
{
    const auto& [text, expandMask, expected] = GetParam();
    std::vector<std::u16string> patterns;
    for (const auto& pattern : ExpandMaskPatterns(text, expandMask)) {
        patterns.emplace_back(pattern.view());
    }
    EXPECT_EQ(patterns, expected);
}

// A trailing slash makes no difference when expanding: example.com/ and example.com give the same
// four patterns. A star already at either end suppresses the variants for that end, so
// example.com/dir* gives two patterns and a bare star gives one.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskPatterns,
    ::testing::Values(
        Expansion{u"example.com/", true, {u"*.example.com/*", u"example.com/*", u"*.example.com", u"example.com"}},
        Expansion{u"example.com", true, {u"*.example.com/*", u"example.com/*", u"*.example.com", u"example.com"}},
        Expansion{u"www.example.com/news/",
                  true,
                  {u"*.example.com/news/*", u"example.com/news/*", u"*.example.com/news", u"example.com/news"}},
        Expansion{u"example.com/page.html",
                  true,
                  {u"*.example.com/page.html/*", u"example.com/page.html/*", u"*.example.com/page.html",
                   u"example.com/page.html"}},
        Expansion{u"example.com/dir*", true, {u"*.example.com/dir*", u"example.com/dir*"}},
        Expansion{u"*example.com", true, {u"*example.com/*", u"*example.com"}}, Expansion{u"*", true, {u"*"}},
        Expansion{u"example.com/", false, {u"example.com/"}}));

// Only one "www." goes, and only in lower case; a text that starts with "*." keeps it and adds the
// site itself.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, MaskPatterns,
    ::testing::Values(
        Expansion{u"www.www.example.com",
                  true,
                  {u"*.www.example.com/*", u"www.example.com/*", u"*.www.example.com", u"www.example.com"}},
        Expansion{u"WWW.example.com",
                  true,
                  {u"*.WWW.example.com/*", u"WWW.example.com/*", u"*.WWW.example.com", u"WWW.example.com"}},
        Expansion{u"*.example.com", true, {u"*.example.com/*", u"example.com/*", u"*.example.com", u"example.com"}},
        Expansion{u"www.example.com", false, {u"www.example.com"}}));

} // namespace
