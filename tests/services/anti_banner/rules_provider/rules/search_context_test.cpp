#include "../rules_test_host.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::rule_processing::BuildSearchContext;
using wz::anti_banner::rule_processing::BuildSearchHints;
using wz::anti_banner::rule_processing::IsSameSite;
using wz::tests::FakePublicSuffix;

TEST(SearchHints, AreTheHostAndEachOfItsDotSuffixes)
{
    EXPECT_THAT(BuildSearchHints("http://a.b.example/x.png?y=z.example"),
                ElementsAre("a.b.example", "b.example", "example"));
    EXPECT_THAT(BuildSearchHints("https://user:secret@localhost:8080/"), ElementsAre("localhost"));
    EXPECT_THAT(BuildSearchHints("http://a.example./"), ElementsAre("a.example.", "example.", ""));
    EXPECT_THAT(BuildSearchHints("about:blank"), IsEmpty());
    EXPECT_THROW(BuildSearchHints("http://["), oxa::network::UrlSyntaxError);
}

TEST(SearchHints, ViewTheUrlTheyCameFrom)
{
    const std::string url = "http://ads.example.net/";
    const auto hints = BuildSearchHints(url);
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.front().data(), url.data() + std::string_view("http://").size());
}

struct SiteCase
{
    std::string_view request;
    std::string_view page;
    bool sameSite;
    // The common suffix the public-suffix service is asked about, if any.
    std::vector<std::string> asked;

    friend std::ostream& operator<<(std::ostream& stream, const SiteCase& site)
    {
        return stream << site.request << " from " << site.page;
    }
};

std::vector<SiteCase> SiteCases()
{
    return {
        {"http://ads.site.example/", "http://pages.site.example/", true, {"site.example"}},
        {"http://site.example/", "http://pages.site.example/", true, {"site.example"}},
        {"http://pages.site.example/", "http://site.example/", true, {"site.example"}},
        {"http://a.co.uk/", "http://b.co.uk/", false, {"co.uk"}},
        {"http://ads.site.example/", "http://ads.site.example/", true, {}},
        {"http://localhost/", "http://localhost:8080/", true, {}},
        {"http://x.example/", "http://y.example/", false, {}},
        {"http://badsite.example/", "http://site.example/", false, {}},
        {"http://xe.example/", "http://ye.example/", false, {}},
        {"http://192.0.2.1/", "http://192.0.2.2/", false, {}},
        {"http://a.example/", "http://a.example.net/", false, {}},
        {"about:blank", "http://a.example/", false, {}},
    };
}

class SameSite : public ::testing::TestWithParam<SiteCase>
{};

TEST_P(SameSite, SharesTwoLabelsThatAreNoPublicSuffix)
{
    const SiteCase& site = GetParam();
    FakePublicSuffix publicSuffix({"example", "uk", "co.uk"});
    EXPECT_EQ(IsSameSite(publicSuffix, site.request, site.page), site.sameSite);
    EXPECT_EQ(publicSuffix.Asked(), site.asked);
}

INSTANTIATE_TEST_SUITE_P(SearchContext, SameSite, ::testing::ValuesIn(SiteCases()));

TEST(SameSite, ThrowsWhenThePublicSuffixServiceFails)
{
    FakePublicSuffix publicSuffix;
    publicSuffix.Fail("site.example");
    EXPECT_THROW(IsSameSite(publicSuffix, "http://ads.site.example/", "http://www.site.example/"),
                 oxa::CheckResultFailedException);
}

TEST(SearchContext, TakesThePageWhenItHasAHostAndElseTheRequestAsItsOwnSite)
{
    FakePublicSuffix publicSuffix;
    const auto thirdParty = BuildSearchContext(publicSuffix, "http://ads.example.net/b.png", "http://www.example.org/");
    EXPECT_THAT(thirdParty.hints, ElementsAre("www.example.org", "example.org", "org"));
    EXPECT_TRUE(thirdParty.isThirdParty);

    const auto sameSite = BuildSearchContext(publicSuffix, "http://ads.example.org/b.png", "http://www.example.org/");
    EXPECT_FALSE(sameSite.isThirdParty);

    for (const std::string_view page : {"", "about:blank"}) {
        const auto own = BuildSearchContext(publicSuffix, "http://ads.example.net/b.png", page);
        EXPECT_THAT(own.hints, ElementsAre("ads.example.net", "example.net", "net")) << page;
        EXPECT_FALSE(own.isThirdParty) << page;
    }
    EXPECT_THROW(BuildSearchContext(publicSuffix, "http://[", "http://www.example.org/"), oxa::network::UrlSyntaxError);
}

} // namespace
