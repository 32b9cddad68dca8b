#include "services/url_processing/masks/url_mask.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

using wz::services::url_processing::WildcardMatch;

struct Comparison
{
    std::u16string_view text;
    std::u16string_view pattern;
    bool hostRule;
    bool matches;
};

void PrintTo(const Comparison& comparison, std::ostream* out)
{
    const auto narrow = [](std::u16string_view text) {
        std::string ascii;
        for (const char16_t unit : text) {
            ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return ascii;
    };
    *out << "'" << narrow(comparison.text) << "' against '" << narrow(comparison.pattern) << "'"
         << (comparison.hostRule ? " with the host rule" : "");
}

class Wildcards : public ::testing::TestWithParam<Comparison>
{};

TEST_P(Wildcards, MatchAsTheRulesSay)
{
    const auto& [text, pattern, hostRule, matches] = GetParam();
    EXPECT_EQ(WildcardMatch(text, pattern, hostRule), matches);
}

INSTANTIATE_TEST_SUITE_P(
    Stars, Wildcards,
    ::testing::Values(Comparison{u"a", u"a*", false, true}, Comparison{u"abc", u"a*", false, true},
                      Comparison{u"", u"*", false, true}, Comparison{u"", u"", false, true},
                      Comparison{u"a", u"", false, false}, Comparison{u"", u"a", false, false},
                      Comparison{u"aXbXc", u"a*c", false, true}, Comparison{u"aXbXcd", u"a*c", false, false},
                      Comparison{u"abab", u"*ab", false, true}, Comparison{u"mississippi", u"m*iss*ppi", false, true},
                      Comparison{u"ab", u"*b*b", false, false}, Comparison{u"a*b", u"a*b", false, true},
                      Comparison{u"A", u"a", false, false}));

// "**" is one literal star: it takes exactly one '*' of the text.
INSTANTIATE_TEST_SUITE_P(
    LiteralStars, Wildcards,
    ::testing::Values(Comparison{u"a*", u"a**", false, true}, Comparison{u"a", u"a**", false, false},
                      Comparison{u"ab", u"a**", false, false}, Comparison{u"", u"**", false, false},
                      Comparison{u"*x", u"***", false, true}, Comparison{u"x", u"***", false, false},
                      Comparison{u"a*", u"a***", false, true}, Comparison{u"a*bc*", u"*b**", false, false},
                      Comparison{u"xa*b", u"*a**b", false, true}));

INSTANTIATE_TEST_SUITE_P(NoOtherWildcards, Wildcards,
                         ::testing::Values(Comparison{u"a?c", u"a?c", false, true},
                                           Comparison{u"abc", u"a?c", false, false}));

// With the host rule the first star stands for host-name characters only; later stars for any.
INSTANTIATE_TEST_SUITE_P(HostRule, Wildcards,
                         ::testing::Values(Comparison{u"example.com/x", u"*.example.com/*", true, false},
                                           Comparison{u"example.com/", u"*.example.com/*", true, false},
                                           Comparison{u"news.example.com/", u"*.example.com/*", true, true},
                                           Comparison{u"a.b.example.com/x", u"*.example.com/*", true, true},
                                           Comparison{u"A-1.example.com/", u"*.example.com/*", true, true},
                                           Comparison{u"x.com/y.example.com/z", u"*.example.com/*", true, false},
                                           Comparison{u"evil.test/x.example.com/", u"*.example.com/*", true, false},
                                           Comparison{u"a_b.example.com/", u"*.example.com/*", true, false},
                                           Comparison{u"\u00E4.example.com/", u"*.example.com/*", true, false},
                                           Comparison{u"a.example.com/p/q?r#s", u"*.example.com/*", true, true},
                                           Comparison{u"x.com/y.example.com/z", u"*.example.com/*", false, true},
                                           Comparison{u"x.com/yexample.com/z", u"*example.com/*", false, true}));

} // namespace
