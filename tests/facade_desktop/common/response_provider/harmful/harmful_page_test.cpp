// The harmful-site block page as the response provider hands it out: the names of the categories,
// the URL's digest as the link text, the false-positive link, and what fails the page or its
// provider.
#include "../web_site_control/page_test_host.h"
#include "facade_desktop/common/response_provider/harmful/harmful_page.h"
#include "wz/harmful/response_provider.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/service_verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using wz::harmful::IResponseProvider;
using wz::parental_control::web_site_control::BlockPageParameters;
using wz::web_site_control::Category;
using wz::web_site_control::CategoryReason;
using wz::web_site_control::VerdictReason;
using namespace wz::tests;

using Page = wz::harmful::ResponseProvider;

// The placeholders that other pages share come first, then this page's own, with a bar between
// them so that each field can be compared by its place. Expected must keep the same order.
std::string Template()
{
    return std::string(PreparedPlaceholders()) +
           "\n$TqzrHeader|$TqzrDescription|%REASON_INFO%|$TqzrLinkLabel|%TQZR_LINK%|"
           "%FALSEPOSITIVEWARNURL%|$BlockedByWebAV|$SourceCloud|$FalsePositiveWarn|$Leave";
}

// Put into the output string before a call, so that a failed call which wrote something can be
// told from one that left the page alone.
constexpr const char* Untouched = "untouched";
// Holds an ampersand, which has to reach the page as it is and not as an entity.
constexpr const char* Link = "http://wz.local/fp?id=1&t=2";

// A request that gives a page unless a test says otherwise: the verdict comes from the categories,
// and the false-positive link is filled in.
BlockPageParameters Request(const std::vector<Category>& categories, const char* url = "http://harmful.example.com/",
                            VerdictReason reason = VerdictReason::Categories)
{
    BlockPageParameters request;
    request.url = url;
    request.verdictReason = reason;
    for (const Category& category : categories) {
        request.categories.push_back(category);
    }
    request.falsePositiveLink = Link;
    return request;
}

// Mirrors Template field by field. A localized text shows as its key in brackets, so a placeholder
// filled with the wrong text is visible in the comparison.
std::string Expected(const std::string& names, const std::string& link, const std::string& falsePositive = Link)
{
    return std::string(PreparedTexts()) + "\n[TqzrHeader]|[TqzrDescription]|" + names + "|[TqzrLinkLabel]|" + link +
           "|" + falsePositive + "|[BlockedByWebAV]|[SourceCloud]|[FalsePositiveWarn]|[Leave]";
}

// If the call fails, the returned text is still the marker, so the comparison in the test fails
// too and shows what the page held.
std::string PageFor(IResponseProvider& provider, const BlockPageParameters& request)
{
    oxa::string8_t page(Untouched);
    EXPECT_EQ(provider.GetResponse(&request, &page), oxa::result::Ok);
    return std::string(page.view());
}

using HarmfulPage = PageTest;

// The names alone, whatever the source of each; the link text is the URL's escaped digest.
TEST_F(HarmfulPage, NamesTheCategoriesAndShowsTheDigest)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());

    // One provider answers all three requests, so names from an earlier one must not turn up in
    // the next. The empty list gives an empty field and no error.
    EXPECT_EQ(PageFor(*provider, Request({{CategoryReason::Cloud, News}, {CategoryReason::Database, Games}})),
              Expected("News, Games", "http://harmful.example.com/"));
    EXPECT_EQ(PageFor(*provider, Request({})), Expected("", "http://harmful.example.com/"));
    // The first 40 bytes are the host part with its slash (27), "<very>" (6) and "/long/p" (7).
    // They are counted before escaping, so the digest on the page is longer than 40.
    EXPECT_EQ(PageFor(*provider, Request({{CategoryReason::Cloud, Gambling}},
                                         "http://harmful.example.com/<very>/long/path/beyond/forty")),
              Expected("Gambling", "http://harmful.example.com/&lt;very&gt;/long/p&lt;...&gt;"));
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

// What the page inserts from the request is never searched again: a digest or a link that holds a
// later placeholder shows it as it is.
TEST_F(HarmfulPage, DigestAndLinkGoInAsValues)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    struct Case
    {
        const char* url;
        const char* link;
        const char* digest;
        const char* shownLink;
    };
    // The third URL is cut inside its last placeholder: 13 bytes up to the slash, 18 for
    // "$FalsePositiveWarn", 6 for "$Leave" and 3 for "$So" make 40. In the fourth case the link
    // holds its own placeholder, which must not be filled again.
    for (const Case& testCase : {
             Case{"http://e.com/$FalsePositiveWarn", Link, "http://e.com/$FalsePositiveWarn", Link},
             Case{"http://e.com/%FALSEPOSITIVEWARNURL%", Link, "http://e.com/%FALSEPOSITIVEWARNURL%", Link},
             Case{"http://e.com/$FalsePositiveWarn$Leave$SourceCloud", Link,
                  "http://e.com/$FalsePositiveWarn$Leave$So&lt;...&gt;", Link},
             Case{"http://harmful.example.com/",
                  "http://wz.local/fp?u=\"<x>\"&$FalsePositiveWarn%FALSEPOSITIVEWARNURL%",
                  "http://harmful.example.com/",
                  "http://wz.local/fp?u=%22%3Cx%3E%22&$FalsePositiveWarn%FALSEPOSITIVEWARNURL%"},
         }) {
        SCOPED_TRACE(testCase.url);
        auto request = Request({{CategoryReason::Cloud, News}}, testCase.url);
        request.falsePositiveLink = testCase.link;
        EXPECT_EQ(PageFor(*provider, request), Expected("News", testCase.digest, testCase.shownLink));
    }
}

// A false-positive text the localizer lacks leaves no placeholder: the link's caption goes.
TEST_F(HarmfulPage, MissingTextsLeaveTheirPlaceholdersButTheLinkCaption)
{
    auto texts = AllTexts();
    texts.erase(u"FalsePositiveWarn");
    texts.erase(u"Leave");
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template(), texts);

    EXPECT_EQ(PageFor(*provider, Request({{CategoryReason::Cloud, News}})),
              std::string(PreparedTexts()) +
                  "\n[TqzrHeader]|[TqzrDescription]|News|[TqzrLinkLabel]|http://harmful.example.com/|" + Link +
                  "|[BlockedByWebAV]|[SourceCloud]||$Leave");
    // One record for each missing text, whether its placeholder stays, as "$Leave" does, or is
    // emptied, as the link's caption is.
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 2U);
}

TEST_F(HarmfulPage, RequestsThatGiveNoPage)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    struct Case
    {
        const char* what;
        BlockPageParameters request;
        oxa::result_t code;
    };
    // In the second case the first category is known and the second is not: one unknown category
    // fails the whole page instead of being left out of the list.
    for (const Case& testCase : {
             Case{"a black-list verdict",
                  Request({{CategoryReason::Cloud, News}}, "http://harmful.example.com/", VerdictReason::BlackList),
                  oxa::result::UnknownException},
             Case{"a category the view lacks",
                  Request({{CategoryReason::Cloud, News}, {CategoryReason::Cloud, UnknownCategory}}),
                  oxa::result::NotFound},
         }) {
        SCOPED_TRACE(testCase.what);
        // Made anew for each request, so that a page written by one cannot hide behind the next.
        oxa::string8_t page(Untouched);
        EXPECT_EQ(provider->GetResponse(&testCase.request, &page), testCase.code);
        EXPECT_EQ(page.view(), Untouched);
    }
    // The view's failure has no text of its own here: the boundary's record tells it.
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    // Fatal, because the lines below index the second record. Each of the two failed requests left
    // one.
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_THAT(errors[1].text, HasSubstr("0x8000004c"));
    EXPECT_THAT(errors[1].text, Not(HasSubstr("GetCategoryRecursive")));
    // Null pointers are answered with a code. The call comes after the records were taken, so
    // whatever it traces does not count above.
    EXPECT_EQ(provider->GetResponse(nullptr, nullptr), oxa::result::UnknownException);
}

// The provider's once-per-provider step is not caught: without a product name there is no provider.
TEST_F(HarmfulPage, NoProductNameNoProvider)
{
    auto texts = AllTexts();
    texts.erase(u"ProductName_Home_Full");
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_THROW((m_host.MakePage<IResponseProvider, Page>(Template(), texts)), oxa::CheckResultFailedException);
}

} // namespace
