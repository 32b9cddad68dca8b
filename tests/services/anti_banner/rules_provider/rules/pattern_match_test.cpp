/*
 * Checks MatchPattern against a table of patterns and URLs, and holds ReferenceUrlMatcher to the
 * same answers so that both keep to one definition. Patterns are in the stored form, with a single
 * '|' as host anchor and explicit '*' at open ends. A separate test checks the names given to
 * content bits and destination types.
 */
#include "reference_url_matcher.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/url_rule_lookup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

using wz::anti_banner::rule_processing::ContentFilterNames;
using wz::anti_banner::rule_processing::DestinationType;
using wz::anti_banner::rule_processing::DestinationTypeName;
using wz::anti_banner::rule_processing::MatchPattern;

// The pattern is given as the rule storage would hold it, in lower case; the URL is given raw.
struct MatchCase
{
    std::string_view pattern;
    std::string_view url;
    bool matches;

    friend std::ostream& operator<<(std::ostream& stream, const MatchCase& match)
    {
        return stream << match.pattern << " on " << match.url;
    }
};

// "|ads.site.example^*" also matches a URL that stops after the host, since '^' accepts the end,
// but not "ads.site.example.evil.example", where '.' is no separator. "*aab*" on "aaab" needs a
// second try: from the first 'a' the third byte fails, from the next one it fits. "*a*b*c" rejects
// "xaybzcb" because its last 'c' must end the URL.
const MatchCase MatchCases[] = {
    // The host anchor: the host start and every label start of the host, nothing else.
    {"|ads.site.example^*", "http://ads.site.example/b.png", true},
    {"|ads.site.example^*", "http://x.ads.site.example/b.png", true},
    {"|ads.site.example^*", "http://a.x.ads.site.example", true},
    {"|ads.site.example^*", "http://badads.site.example/", false},
    {"|ads.site.example^*", "http://ads.site.example.evil.example/", false},
    {"|ads.site.example^*", "http://ads.site.example:8080/", true},
    {"|ads.site.example^*", "http://user@ads.site.example/", false},
    {"|ads.site.example^*", "http://www.example.org/?r=ads.site.example/", false},
    {"|ads.site.example^*", "ads.site.example/", false},
    {"|ads.site.example^*", "http:ads.site.example/", false},
    {"|ads.site.example^*", "://ads.site.example/", false},
    {"|ads.site.example^*", "svn+ssh.x-y://ads.site.example/", true},
    {"|ads.site.example^*", "http:///ads.site.example/", true},
    {"|b.example^*", "http://a_b%2-c.b.example/", true},
    {"|ads.example*", "https://ads.example.com/", true},
    {"|ads.*.example^*", "http://ads.cdn.example/", true},
    // '^': one ASCII separator, or the end of the URL.
    {"*ads^*", "http://x.example/ads", true},
    {"*a^b*", "a/b", true},
    {"*a^b*", "a?b", true},
    {"*a^b*", "a:b", true},
    {"*a^b*", "a=b", true},
    {"*a^b*", "a.b", false},
    {"*a^b*", "a-b", false},
    {"*a^b*", "a%b", false},
    {"*a^b*", "a_b", false},
    {"*a^b*", "acb", false},
    {"*a^b*",
     "a\xC3\x80"
     "b",
     false},
    {"*ads^*", "http://x.example/ads\xC3", false},
    // Wildcards and anchored ends.
    {"*ad*", "http://x.example/bad.png", true},
    {"*ad*", "http://x.example/a.png", false},
    {"abc*", "abcdef", true},
    {"abc*", "xabc", false},
    {"*abc", "xxabc", true},
    {"*abc", "xxabcx", false},
    {"*", "", true},
    {"*^", "", true},
    {"*a*b*c", "xaybzc", true},
    {"*a*b*c", "xaybzcb", false},
    {"*aab*", "aaab", true},
    // Bytes are compared as they are: patterns are lower case, and the URL is left alone.
    {"*ad*", "http://x.example/AD", false},
};

class PatternMatching : public ::testing::TestWithParam<MatchCase>
{};

TEST_P(PatternMatching, DecidesAsTheTableSays)
{
    const MatchCase& match = GetParam();
    // The URL comes first here, while MatchCase lists the pattern first. Both are string views, so
    // swapped arguments would still compile.
    EXPECT_EQ(MatchPattern(match.url, match.pattern), match.matches);
    // The reference that the workload test holds the engine to reads the definition alike.
    EXPECT_EQ(wz::tests::ReferenceUrlMatcher::MatchPattern(match.url, match.pattern), match.matches);
}

INSTANTIATE_TEST_SUITE_P(UrlRuleLookup, PatternMatching, ::testing::ValuesIn(MatchCases));

TEST(ContentFilter, NamesTheBitsFromTheLowestUp)
{
    // An empty mask gives a word of its own, not an empty string.
    EXPECT_EQ(ContentFilterNames(0), "None");
    // Bits are read from the lowest up: 0xB gives Script, Stylesheet and Image, 0xC0
    // XmlHttpRequest and Media, 0x900 Font and Other.
    EXPECT_EQ(ContentFilterNames(0x09CB), "Script,Stylesheet,Image,XmlHttpRequest,Media,Font,Other");
    // With all sixteen bits set, this pins the name and position of each one; a swapped pair would
    // change the text.
    EXPECT_EQ(ContentFilterNames(0xFFFF), "Script,Stylesheet,ObjectSubrequest,Image,Object,Subdocument,XmlHttpRequest,"
                                          "Media,Font,Ping,Popup,Other,Document,ElementHide,GenericHide,GenericBlock");
    EXPECT_STREQ(DestinationTypeName(DestinationType::AllRequests), "AllRequests");
    EXPECT_STREQ(DestinationTypeName(DestinationType::SameHostRequests), "SameHostRequests");
    EXPECT_STREQ(DestinationTypeName(DestinationType::ThirdPartyRequests), "ThirdPartyRequests");
}

} // namespace
