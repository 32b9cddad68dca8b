#include "../rules_test_host.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::UrlVerdict;
using wz::anti_banner::rule_processing::CheckUrl;
using wz::anti_banner::rule_processing::ContentMask;
using wz::anti_banner::rule_processing::FilterLists;
using wz::anti_banner::rule_processing::IsPageException;
using wz::tests::FakeNormalizer;
using wz::tests::FakePublicSuffix;
using wz::tests::Texts;

constexpr ContentMask Script = 0x0001;
constexpr ContentMask Image = 0x0008;
constexpr ContentMask Other = 0x0800;

constexpr auto Blocked = UrlVerdict::FoundInBlackList;
constexpr auto Excepted = UrlVerdict::FoundInWhiteList;
constexpr auto WhitePage = UrlVerdict::BelongsToWhitePage;
constexpr auto NotFound = UrlVerdict::NotFound;

class Checker
{
protected:
    void Load(std::string_view list)
    {
        wz::host::Tracer loading;
        m_lists = wz::tests::LoadLists({list}, &loading, m_normalizer);
        ASSERT_NE(m_lists.urlRules, nullptr);
        ASSERT_THAT(loading.Records(), IsEmpty()) << loading.Records().front().text;
    }

    UrlVerdict Check(std::string_view url, std::string_view page, ContentMask mask = Image)
    {
        return CheckUrl(&m_tracer, m_publicSuffix, *m_lists.urlRules, url, page, mask);
    }

    FakeNormalizer m_normalizer;
    FakePublicSuffix m_publicSuffix;
    wz::host::Tracer m_tracer;
    FilterLists m_lists;
};

struct VerdictCase
{
    std::string_view list;
    std::string_view url;
    std::string_view page;
    ContentMask mask;
    UrlVerdict verdict;

    friend std::ostream& operator<<(std::ostream& stream, const VerdictCase& check)
    {
        return stream << check.url << " from \"" << check.page << "\" with " << check.mask << " under \"" << check.list
                      << '"';
    }
};

constexpr std::string_view Ads = "||ads.example.net^\n";
constexpr std::string_view AdsButOk = "||ads.example.net^\n@@||ads.example.net/ok/\n";

const VerdictCase VerdictCases[] = {
    {Ads, "http://ads.example.net/b.png", "http://www.example.org/", Image, Blocked},
    {Ads, "http://www.example.org/b.png", "http://www.example.org/", Image, NotFound},
    {AdsButOk, "http://ads.example.net/ok/b.png", "http://www.example.org/", Image, Excepted},
    {AdsButOk, "http://ads.example.net/b.png", "http://www.example.org/", Image, Blocked},
    // Page exceptions win over everything, and are looked up on the page.
    {"||ads.example.net^\n@@||partner.example.org^$document\n", "http://ads.example.net/b.png",
     "http://partner.example.org/x", Image, WhitePage},
    {"||ads.example.net^\n@@||ads.example.net/ok/\n@@||ads.example.net^$document\n", "http://ads.example.net/ok/",
     "http://www.example.org/", Image, Excepted},
    // A request without a page is its own page, on its own site.
    {"||ads.example.net^\n@@||ads.example.net^$document\n", "http://ads.example.net/b.png", "", Image, WhitePage},
    {"||ads.example.net^$third-party\n", "http://ads.example.net/b.png", "", Image, NotFound},
    {"||ads.example.net^$~third-party\n", "http://ads.example.net/b.png", "", Image, Blocked},
    // Which side of the site the rule looks to.
    {"||ads.example.net^$third-party\n", "http://ads.example.net/b.png", "http://www.example.org/", Image, Blocked},
    {"||ads.example.net^$third-party\n", "http://ads.example.net/b.png", "http://www.example.net/", Image, NotFound},
    {"||ads.example.net^$~third-party\n", "http://ads.example.net/b.png", "http://www.example.net/", Image, Blocked},
    {"||ads.example.net^$~third-party\n", "http://ads.example.net/b.png", "http://www.example.org/", Image, NotFound},
    // The request's kinds.
    {"||ads.example.net^$script\n", "http://ads.example.net/b.js", "http://www.example.org/", Script, Blocked},
    {"||ads.example.net^$script\n", "http://ads.example.net/b.png", "http://www.example.org/", Image, NotFound},
    {"||ads.example.net^$other\n", "http://ads.example.net/b", "http://www.example.org/", Other, Blocked},
    {"||ads.example.net^$other\n", "http://ads.example.net/b", "http://www.example.org/", 0x0040, NotFound},
    // The sites a rule is limited to, on the page's hints.
    {"/banner/*$domain=a.example|~b.a.example\n", "http://cdn.example.net/banner/1", "http://c.a.example/", Image,
     Blocked},
    {"/banner/*$domain=a.example|~b.a.example\n", "http://cdn.example.net/banner/1", "http://x.b.a.example/", Image,
     NotFound},
    {"/banner/*$domain=a.example|~b.a.example\n", "http://cdn.example.net/banner/1", "http://a.example.org/", Image,
     NotFound},
    {"/banner/*$domain=~b.example\n", "http://cdn.example.net/banner/1", "http://a.example/", Image, Blocked},
    {"/banner/*$domain=~b.example\n", "http://cdn.example.net/banner/1", "http://x.b.example/", Image, NotFound},
    // "genericblock": only domain-specific blocking rules on such a page.
    {"@@||site.example^$genericblock\n/adframe/\n", "http://cdn.example.net/adframe/1", "http://www.site.example/",
     Image, NotFound},
    {"@@||site.example^$genericblock\n/adframe/\n", "http://cdn.example.net/adframe/1", "http://www.other.example/",
     Image, Blocked},
    {"@@||site.example^$genericblock\n/adframe/$domain=site.example\n", "http://cdn.example.net/adframe/1",
     "http://www.site.example/", Image, Blocked},
    {"@@||site.example^$genericblock\n/adframe/$domain=~other.example\n", "http://cdn.example.net/adframe/1",
     "http://www.site.example/", Image, NotFound},
    // Regular expressions, which ignore case as patterns do not.
    {"/banner[0-9]+\\./\n", "http://x.example/banner42.png", "http://www.example.org/", Image, Blocked},
    {"/AdServer/\n", "http://x.example/ADSERVER/a", "http://www.example.org/", Image, Blocked},
    {"/AdServer/\n", "http://x.example/adserver/a", "http://www.example.org/", Image, Blocked},
    {"/ads$/\n", "http://x.example/ads", "http://www.example.org/", Image, Blocked},
    {"/ads$/\n", "http://x.example/ads/", "http://www.example.org/", Image, NotFound},
    {"/(ads|banners)\\//\n", "http://x.example/banners/1", "http://www.example.org/", Image, Blocked},
    {"@@/adserver/$image\n||x.example^\n", "http://x.example/AdServer", "http://www.example.org/", Image, Excepted},
    {"||ads.example.net^\n", "http://ADS.example.net/b.png", "http://www.example.org/", Image, NotFound},
    // What looks like a literal but is none: a named class inside a class, a word or buffer
    // anchor, blanks that an inline modifier makes insignificant.
    {"/[[:alpha:]]abcd/\n", "http://x.example/zabcd", "http://www.example.org/", Image, Blocked},
    {"/\\<advert\\>/\n", "http://x.example/advert/", "http://www.example.org/", Image, Blocked},
    {"/\\`http:\\/\\/adsrv/\n", "http://adsrv.example/", "http://www.example.org/", Image, Blocked},
    {"/(?x)a d s e r v/\n", "http://x.example/adserv", "http://www.example.org/", Image, Blocked},
};

class Verdicts : public Checker, public ::testing::TestWithParam<VerdictCase>
{};

TEST_P(Verdicts, AreAsTheTableSays)
{
    const VerdictCase& check = GetParam();
    Load(check.list);
    EXPECT_EQ(Check(check.url, check.page, check.mask), check.verdict);
}

INSTANTIATE_TEST_SUITE_P(CheckUrl, Verdicts, ::testing::ValuesIn(VerdictCases));

class CheckUrlTest : public Checker, public ::testing::Test
{};

TEST_F(CheckUrlTest, TracesTheRuleFound)
{
    Load("@@||site.example^$genericblock\n/adframe/*$domain=site.example,script,image,third-party\n/AdFrame/\n");
    EXPECT_EQ(Check("http://cdn.example.net/adframe/1", "http://www.site.example/"), Blocked);
    EXPECT_EQ(Check("http://cdn.example.net/adframe/1", "http://www.other.example/"), Blocked);
    for (const auto& record : m_tracer.Records()) {
        EXPECT_EQ(record.level, oxa::trace_level::Info);
    }
    EXPECT_THAT(
        Texts(m_tracer.Records()),
        ElementsAre("found rule: pattern=|site.example^* contentFilter=GenericBlock destinationType=AllRequests "
                    "isDomainSpecific=0 for url=http://www.site.example/ searchHint: isThirdParty=0",
                    "found rule: pattern=*/adframe/* contentFilter=Script,Image "
                    "destinationType=ThirdPartyRequests isDomainSpecific=1 for "
                    "url=http://cdn.example.net/adframe/1 searchHint: isThirdParty=1",
                    "found rule: pattern=AdFrame contentFilter=Script,Stylesheet,Image,XmlHttpRequest,"
                    "Media,Font,Other destinationType=AllRequests isDomainSpecific=0 for "
                    "url=http://cdn.example.net/adframe/1 searchHint: isThirdParty=1"));
}

TEST_F(CheckUrlTest, FindsTheRuleOfTheEarliestLongGramThenShortGramsThenTheRest)
{
    // In list order: a regular expression, a generic rule, a short-gram rule and two long-gram
    // rules, whose grams stand in the URL in the other order.
    Load("/advert/\n"
         "ad\n"
         "/ads/*\n"
         "advertisement\n"
         "bannerads\n");
    const auto found = [&](std::string_view url) {
        const std::size_t before = m_tracer.Records().size();
        EXPECT_EQ(Check(url, "http://www.example.org/"), Blocked) << url;
        const auto records = m_tracer.Records();
        const std::string& text = records.at(before).text;
        return text.substr(0, text.find(" contentFilter="));
    };
    EXPECT_EQ(found("http://x.example/ads/bannerads/advertisement"), "found rule: pattern=*bannerads*");
    EXPECT_EQ(found("http://x.example/ads/advertisement/bannerads"), "found rule: pattern=*advertisement*");
    EXPECT_EQ(found("http://x.example/ads/advert"), "found rule: pattern=*/ads/*");
    EXPECT_EQ(found("http://x.example/advert"), "found rule: pattern=*ad*");
}

TEST_F(CheckUrlTest, MeetsEveryBucketOfALongUrl)
{
    // More distinct grams in one URL than the one pass notes: the last rule still counts.
    std::string list;
    std::string url = "http://x.example/";
    constexpr int Rules = 60;
    for (int rule = 0; rule < Rules; ++rule) {
        const std::string word = "kwd" + std::to_string(10 + rule) + "xyz";
        list += word + (rule + 1 < Rules ? "$script\n" : "\n");
        url += word + "/";
    }
    Load(list);
    EXPECT_EQ(Check(url, "http://www.example.org/", Image), Blocked);
    EXPECT_THAT(Texts(m_tracer.Records()), ElementsAre(::testing::StartsWith("found rule: pattern=*kwd69xyz* ")));
}

TEST_F(CheckUrlTest, TriesEveryRegularExpressionThatTheUrlHoldsTheLiteralOf)
{
    std::string list;
    constexpr int Rules = 300;
    for (int rule = 0; rule < Rules; ++rule) {
        list += "/rx" + std::to_string(100 + rule) + "q[0-9]/\n";
    }
    Load(list);
    // Expressions past the ones whose literal a scan notes are tried on every URL.
    EXPECT_EQ(Check("http://x.example/rx120q5", "http://www.example.org/"), Blocked);
    EXPECT_EQ(Check("http://x.example/RX350Q1", "http://www.example.org/"), Blocked);
    EXPECT_EQ(Check("http://x.example/rx399q1", "http://www.example.org/"), Blocked);
    EXPECT_EQ(Check("http://x.example/rx399q", "http://www.example.org/"), NotFound);
    EXPECT_THAT(Texts(m_tracer.Records()), ElementsAre(::testing::StartsWith("found rule: pattern=rx120q[0-9] "),
                                                       ::testing::StartsWith("found rule: pattern=rx350q[0-9] "),
                                                       ::testing::StartsWith("found rule: pattern=rx399q[0-9] ")));
}

TEST_F(CheckUrlTest, GoesOnWhenAnExpressionGrowsTooComplex)
{
    Load("||ads.example.net^\n@@/(x+x+)+y/\n");
    const std::string url = "http://ads.example.net/y/" + std::string(60, 'x');
    EXPECT_EQ(Check(url, "http://www.example.org/"), Blocked);
}

TEST_F(CheckUrlTest, ThrowsForAMalformedUrlOnlyWhenItIsRead)
{
    Load("||ads.example.net^\n@@||partner.example.org^$document\n");
    EXPECT_THROW(Check("http://[", "http://www.example.org/"), oxa::network::UrlSyntaxError);
    EXPECT_THROW(Check("http://ads.example.net/", "http://["), oxa::network::UrlSyntaxError);
    EXPECT_THROW(Check("http://[", ""), oxa::network::UrlSyntaxError);
    // The page's exception decides before the request is read.
    EXPECT_EQ(Check("http://[", "http://partner.example.org/"), WhitePage);
}

TEST_F(CheckUrlTest, ThrowsWhenThePublicSuffixServiceFails)
{
    Load(Ads);
    m_publicSuffix.Fail("example.net");
    EXPECT_THROW(Check("http://ads.example.net/", "http://www.example.net/"), oxa::CheckResultFailedException);
    EXPECT_EQ(Check("http://ads.example.net/", "http://www.example.org/"), Blocked);
}

TEST_F(CheckUrlTest, AnswersPageExceptionsOfTheKindAsked)
{
    Load("@@||a.example^$elemhide\n@@||b.example^$generichide,domain=b.example\n");
    const auto isException = [&](std::string_view page, ContentMask kind) {
        const auto context = wz::anti_banner::rule_processing::BuildSearchContext(m_publicSuffix, page, "");
        return IsPageException(&m_tracer, *m_lists.urlRules, page, context, kind);
    };
    EXPECT_TRUE(isException("http://www.a.example/", 0x2000));
    EXPECT_FALSE(isException("http://www.a.example/", 0x4000));
    EXPECT_TRUE(isException("http://www.b.example/", 0x4000));
    EXPECT_FALSE(isException("http://www.c.example/", 0x2000));
}

} // namespace
