// The web site control block page as the response provider hands it out: the reason text from
// lists or named categories, the colours and the marker that follow from the verdict, the URL and
// link as values, and the texts the localizer lacks.
#include "facade_desktop/common/response_provider/web_site_control/web_site_control_page.h"
#include "oxa/vector.h"
#include "page_test_host.h"
#include "wz/web_site_control/response_provider.h"
#include "wz/web_site_control/service_verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wz::web_site_control::Category;
using wz::web_site_control::CategoryReason;
using wz::web_site_control::IResponseProvider;
using wz::web_site_control::VerdictReason;
using wz::web_site_control::WebSiteControlResponseRequest;
using namespace wz::tests;

using Page = wz::web_site_control::http::ResponseProvider;

// The first line holds what is filled once per provider, the second what depends on the request.
// The "|" between placeholders shows in a failed comparison which value is wrong. Expected lists
// the values in the same order, so the two must change together.
std::string Template()
{
    return std::string(PreparedPlaceholders()) +
           "\n%URLTOREPORT%|%URLTOREPORTDIGEST%|%FALSEPOSITIVEWARNURL%|$FalsePositiveWarn|"
           "%REASON_INFO%|$MessageGeneratedTimestamp|%TITLE_BACKGROUND%|%PANEL_BACKGROUND%";
}

// Has no character that needs escaping and is short enough to stay whole as a digest, so the tests
// expect this same text for both URL placeholders.
constexpr const char* Url = "http://blocked.example.com/";
// The & stays a plain & on the page, since the link is not escaped the way the shown URL is.
constexpr const char* Link = "http://wz.local/fp?id=1&t=2";
// Put into the output string before each call, so that a test can tell a string the call left
// alone from one it cleared or filled.
constexpr const char* Untouched = "untouched";
// The title's colour and the panel's, joined by the "|" that separates the last two placeholders
// of the template, so one constant covers both.
constexpr std::string_view Red = "#BF0A0A|#E33630";
constexpr std::string_view Amber = "#DC9C00|#FFC02D";

// Builds a request that differs from test to test only in the reason, the categories and, where
// given, the URL and link. The recommended action is Deny in all of them.
WebSiteControlResponseRequest Request(VerdictReason reason, const std::vector<Category>& categories,
                                      const char* url = Url, const char* link = Link)
{
    WebSiteControlResponseRequest request;
    request.verdict.serviceVerdict.recommendedAction = wz::web_site_control::RecommendedAction::Deny;
    request.verdict.serviceVerdict.verdictReason = reason;
    for (const Category& category : categories) {
        request.verdict.serviceVerdict.categories.push_back(category);
    }
    request.url = url;
    request.falsePositiveUrl = link;
    return request;
}

// Mirrors Template value by value, then adds the marker comment that the page appends after the
// template's end. The source follows "ParentalControl" without a space: "Cloud" gives
// "ParentalControlCloud".
std::string Expected(std::string_view urlText, std::string_view digest, std::string_view link, std::string_view reason,
                     std::string_view colours, std::string_view source)
{
    return std::string(PreparedTexts()) + "\n" + std::string(urlText) + "|" + std::string(digest) + "|" +
           std::string(link) + "|[FalsePositiveWarn]|" + std::string(reason) + "|[MessageGeneratedTimestamp]|" +
           std::string(colours) + "<!-- ZT-WZ-ResponseTemplate ParentalControl" + std::string(source) + " -->";
}

// For requests that must succeed. Had the call returned Ok without writing, the result would be
// "untouched" and the comparison in the test would fail.
std::string PageFor(IResponseProvider& provider, const WebSiteControlResponseRequest& request)
{
    oxa::string8_t page(Untouched);
    EXPECT_EQ(provider.GetResponse(&request, &page), oxa::result::Ok);
    return std::string(page.view());
}

// One verdict with the three things on the page that follow from it: the reason text, the colours
// and the end of the marker.
struct VerdictCase
{
    const char* what;
    VerdictReason reason;
    std::vector<Category> categories;
    const char* reasonText;
    std::string_view colours;
    const char* source;
};

void PrintTo(const VerdictCase& testCase, std::ostream* stream)
{
    *stream << testCase.what;
}

// Categories are listed in request order as "Name (reason text)", joined by ", ". The red rows
// have a database category or the black list; the others are amber. With the reason Categories the
// marker names a category source, here that of the second entry in each pair; with the other
// reasons it is "UserList".
std::vector<VerdictCase> VerdictCases()
{
    return {
        {"cloud then heuristic",
         VerdictReason::Categories,
         {{CategoryReason::Cloud, News}, {CategoryReason::Heuristic, Games}},
         "News ([WSCCategoryReasonCloud]), Games ([WSCCategoryReasonHeuristic])",
         Amber,
         "Heuristic"},
        {"a database category",
         VerdictReason::Categories,
         {{CategoryReason::Heuristic, Gambling}, {CategoryReason::Database, Weapons}},
         "Gambling ([WSCCategoryReasonHeuristic]), Weapons ([WSCCategoryReasonDatabase])",
         Red,
         "Database"},
        {"cloud beside no reason",
         VerdictReason::Categories,
         {{CategoryReason::NoReason, News}, {CategoryReason::Cloud, Games}},
         "News ([WSCCategoryReasonNoReason]), Games ([WSCCategoryReasonCloud])",
         Amber,
         "Cloud"},
        {"black list", VerdictReason::BlackList, {}, "[WSCVerdictReasonBlackList]", Red, "UserList"},
        {"white list", VerdictReason::WhiteList, {}, "[WSCVerdictReasonWhiteList]", Amber, "UserList"},
        {"exclusive white list",
         VerdictReason::ExclusiveWhiteList,
         {},
         "[WSCVerdictReasonExclusiveWhiteList]",
         Amber,
         "UserList"},
        // The colours look at the categories whatever the reason; the text does not.
        {"no reason with a database category",
         VerdictReason::NoReason,
         {{CategoryReason::Database, News}},
         "[WSCVerdictReasonNoReason]",
         Red,
         "UserList"},
    };
}

// Takes only the parameter interface from GoogleTest, because PageTest already derives from Test
// and TestWithParam would bring in a second Test base. Each verdict thus also gets the leak checks
// of PageTest's destructor.
class WebSiteControlPage : public PageTest, public ::testing::WithParamInterface<VerdictCase>
{};

TEST_P(WebSiteControlPage, FillsTheVerdictAsTheTableSays)
{
    const VerdictCase& testCase = GetParam();
    // A local of the test body, so it is released before the fixture's destructor counts the
    // references and live blocks.
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());

    // Url is passed twice, for the full text and for the digest.
    EXPECT_EQ(PageFor(*provider, Request(testCase.reason, testCase.categories)),
              Expected(Url, Url, Link, testCase.reasonText, testCase.colours, testCase.source));
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Verdicts, WebSiteControlPage, ::testing::ValuesIn(VerdictCases()));

using WebSiteControl = PageTest;

// A verdict that must fail, and the exact code the call must return for it.
struct FailureCase
{
    const char* what;
    VerdictReason reason;
    std::vector<Category> categories;
    oxa::result_t code;
};

TEST_F(WebSiteControl, VerdictsThatGiveNoPage)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    // The type is spelled out in each row because a loop over a bare braced list must be able to
    // deduce its element type.
    for (const FailureCase& testCase : {
             FailureCase{"categories without a source",
                         VerdictReason::Categories,
                         {{CategoryReason::NoReason, News}},
                         oxa::result::UnknownException},
             FailureCase{"a category reason outside the table",
                         VerdictReason::Categories,
                         // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a producer may send it
                         {{static_cast<CategoryReason>(7), News}},
                         oxa::result::UnknownException},
             FailureCase{"a verdict reason outside the table",
                         // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a producer may send it
                         static_cast<VerdictReason>(9),
                         {},
                         oxa::result::UnknownException},
             FailureCase{"a category the view lacks",
                         VerdictReason::Categories,
                         {{CategoryReason::Cloud, News}, {CategoryReason::Cloud, UnknownCategory}},
                         oxa::result::NotFound},
         }) {
        // Adds the row's description to any failure below, since one test runs all the rows on the
        // same provider.
        SCOPED_TRACE(testCase.what);
        const auto request = Request(testCase.reason, testCase.categories);
        oxa::string8_t page(Untouched);
        EXPECT_EQ(provider->GetResponse(&request, &page), testCase.code);
        // A failed call must leave the caller's string as it was, with no half-filled page in it.
        EXPECT_EQ(page.view(), Untouched);
    }
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    // The first three rows trace one error each, records 0 to 2. The unknown category traces two,
    // the lookup's with the ID and then the call's with the result code, records 3 and 4. The
    // check is an ASSERT because those indexes are read next.
    ASSERT_EQ(errors.size(), 5U) << "one for each failure, and the view's own";
    EXPECT_EQ(errors[3].text, "GetCategoryRecursive has failed, id - 99");
    EXPECT_THAT(errors[4].text, HasSubstr("0x8000004c"));
    // Null pointers give an error code rather than a crash. The call comes after the records were
    // copied, so it cannot change the count above.
    EXPECT_EQ(provider->GetResponse(nullptr, nullptr), oxa::result::UnknownException);
}

// An empty list names no source for the marker: the call fails there, after the whole page was
// filled, so that the fill's own failures are traced first.
TEST_F(WebSiteControl, CategoriesWithoutAnyFailAtTheMarker)
{
    auto texts = AllTexts();
    // A missing text of this kind is traced but does not stop the fill. Its record therefore
    // proves that the fill ran before the call failed.
    texts.erase(u"MessageGeneratedTimestamp");
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template(), texts);
    const auto request = Request(VerdictReason::Categories, {});

    oxa::string8_t page(Untouched);
    EXPECT_EQ(provider->GetResponse(&request, &page), oxa::result::UnknownException);

    EXPECT_EQ(page.view(), Untouched);
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    // The order matters: record 0 is the missing text from the fill, record 1 the exception from
    // the marker.
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_THAT(errors[0].text, HasSubstr("MessageGeneratedTimestamp"));
    EXPECT_THAT(errors[1].text, HasSubstr("CheckFailedException"));
}

// The reason texts are asked with the throwing form: without one the page cannot say why.
TEST_F(WebSiteControl, ReasonTextIsMandatory)
{
    auto texts = AllTexts();
    // Each of the two erased texts is needed by one of the requests below, the first through a
    // category's reason and the second through the verdict's own.
    texts.erase(u"WSCCategoryReasonCloud");
    texts.erase(u"WSCVerdictReasonBlackList");
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template(), texts);

    for (const auto& request :
         {Request(VerdictReason::Categories, {{CategoryReason::Cloud, News}}), Request(VerdictReason::BlackList, {})}) {
        oxa::string8_t page(Untouched);
        // The localizer's NotFound becomes the result of the call. A missing
        // $MessageGeneratedTimestamp, by contrast, stays on the page as a placeholder and the call
        // still succeeds.
        EXPECT_EQ(provider->GetResponse(&request, &page), oxa::result::NotFound);
        EXPECT_EQ(page.view(), Untouched);
    }
}

// What the page inserts from the request is escaped and never searched again.
TEST_F(WebSiteControl, UrlAndLinkGoInAsValues)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    // The black list needs no categories and has a fixed reason text, so only the URL and the link
    // vary between the pages.
    const auto blackList = [](const char* url, const char* link) {
        return Request(VerdictReason::BlackList, {}, url, link);
    };

    // At 24 characters the URL is not shortened, so its text and its digest are the same, both
    // escaped.
    EXPECT_EQ(PageFor(*provider, blackList("http://example.com/<b>&\"", Link)),
              Expected("http://example.com/&lt;b&gt;&amp;&quot;", "http://example.com/&lt;b&gt;&amp;&quot;", Link,
                       "[WSCVerdictReasonBlackList]", Red, "UserList"));
    // The names of placeholders inside the URL stay as typed, though the template's own are
    // filled. The digest shows the shortening: of the URL's 50 characters the first 40 are kept,
    // up to "%RE", then "<...>" is added, and the escaping comes after, which is why the page has
    // "&lt;...&gt;".
    EXPECT_EQ(PageFor(*provider, blackList("http://example.com/$FalsePositiveWarn%REASON_INFO%", Link)),
              Expected("http://example.com/$FalsePositiveWarn%REASON_INFO%",
                       "http://example.com/$FalsePositiveWarn%RE&lt;...&gt;", Link, "[WSCVerdictReasonBlackList]", Red,
                       "UserList"));
    // The link is escaped as a URL, not as HTML text: the quote becomes %22, < becomes %3C and >
    // becomes %3E, while & and $ stay.
    EXPECT_EQ(PageFor(*provider, blackList(Url, "http://wz.local/fp?u=\"<x>\"&$FalsePositiveWarn")),
              Expected(Url, Url, "http://wz.local/fp?u=%22%3Cx%3E%22&$FalsePositiveWarn", "[WSCVerdictReasonBlackList]",
                       Red, "UserList"));
}

// Takes away four texts and shows that each absence still leaves a page, with differing effects on
// the text and on the trace.
TEST_F(WebSiteControl, TextsTheLocalizerLacks)
{
    auto texts = AllTexts();
    for (const char16_t* key :
         {u"ProductName_Home_Full", u"BackControlText", u"FalsePositiveWarn", u"MessageGeneratedTimestamp"}) {
        texts.erase(key);
    }
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template(), texts);
    // Read before any page is asked for, so this one record comes from making the provider.
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 1U) << "the product name, and the page is still made";

    const std::string page = PageFor(*provider, Request(VerdictReason::WhiteList, {}));

    // The three product placeholders, $FalsePositiveWarn and $MessageGeneratedTimestamp stay as
    // they are, while $BackControlText becomes empty, which leaves the first line ending in a bare
    // "|".
    EXPECT_EQ(page, "$PRODUCT|$PRODNAME1|$PRODNAME2|[Action]|[DetailsTitle]|[UrlSectionTitle]|[Reason]|"
                    "[BlockedByParentalControl]|\n"
                    "http://blocked.example.com/|http://blocked.example.com/|http://wz.local/fp?id=1&t=2|"
                    "$FalsePositiveWarn|[WSCVerdictReasonWhiteList]|$MessageGeneratedTimestamp|#DC9C00|#FFC02D"
                    "<!-- ZT-WZ-ResponseTemplate ParentalControlUserList -->");
    // One from making the provider and two from this page, for the warning and the time of the
    // block. The missing BackControlText adds no error record.
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 3U);
}

// Host texts and category names are the host's and go in as they are, so a reason text may name
// the time of the block, which the page fills after it.
TEST_F(WebSiteControl, ReasonTextsMayNameLaterTexts)
{
    auto texts = AllTexts();
    // The markup must reach the page unescaped, unlike the same characters in a URL.
    texts[u"WSCCategoryReasonCloud"] = u"<i>cloud</i> at $MessageGeneratedTimestamp";
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template(), texts);

    // The time is filled even inside the reason text, which works only because the reason goes in
    // first. In the reverse order the placeholder would stay on the page.
    EXPECT_EQ(PageFor(*provider, Request(VerdictReason::Categories, {{CategoryReason::Cloud, News}})),
              Expected(Url, Url, Link, "News (<i>cloud</i> at [MessageGeneratedTimestamp])", Amber, "Cloud"));
}

// Reached only through the ID 0, as the response provider hands it out.
TEST_F(WebSiteControl, PageHasNoInterfaceId)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    oxa::objptr_t<oxa::IObject> other;
    // Asks for the service's interface, which the page does not implement, so a caller cannot get
    // from a page back to the service that way.
    EXPECT_EQ(provider->QueryInterface(wz::web_site_control::IResponseServiceProvider::Iid, other.ReceiveObject()),
              oxa::result::NoInterface);
    // On success the pointer holds one more reference to the page. It is released at the end of
    // the test, before the fixture checks that nothing is left.
    EXPECT_EQ(provider->QueryInterface(0, other.ReceiveObject()), oxa::result::Ok);
}

} // namespace
