// The online-game protection page as the response provider hands it out: the URL and its digest,
// the cloud as the source, the false-positive link, and what fails the page or its provider.
#include "../web_site_control/page_test_host.h"
#include "facade_desktop/common/response_provider/arenix/arenix_page.h"
#include "wz/arenix/response_provider.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/service_verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::IsEmpty;
using wz::arenix::IResponseProvider;
using wz::parental_control::web_site_control::BlockPageParameters;
using wz::web_site_control::VerdictReason;
using namespace wz::tests;

using Page = wz::arenix::ResponseProvider;

// Renders the page from a small template and compares the whole text, so a wrong, missing or
// misplaced insertion shows up. Each test makes a provider from this template, sometimes with
// texts erased from the localizer's table, and passes it a request from Request. The bars keep
// neighbouring values apart, which makes an empty one visible as "||".
std::string Template()
{
    return std::string(PreparedPlaceholders()) +
           "\n%URLTOREPORT%|%URLTOREPORTDIGEST%|$BlockedByWebAV|%FALSEPOSITIVEWARNURL%|"
           "$FalsePositiveWarn|%DETECTSOURCE%|$MessageGeneratedTimestamp";
}

// Put into the output before a call, to tell a page that was written from one that was left alone.
constexpr const char* Untouched = "untouched";
// Holds an ampersand on purpose: the page shows it unchanged in the link, whereas the URL's
// ampersands become "&amp;".
constexpr const char* Link = "http://wz.local/fp?id=1&t=2";

// The default reason is one that gives a page; VerdictReason::BlackList makes GetResponse fail.
BlockPageParameters Request(const char* url, VerdictReason reason = VerdictReason::Categories)
{
    BlockPageParameters request;
    request.url = url;
    request.verdictReason = reason;
    request.falsePositiveLink = Link;
    return request;
}

using ArenixPage = PageTest;

// No category is named, so an empty list is as good as any.
TEST_F(ArenixPage, ShowsTheUrlAndTheCloudAsSource)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    const auto request = Request("http://arenix.example.com/login?<game>&\"x\"/and/more");

    oxa::string8_t page(Untouched);
    ASSERT_EQ(provider->GetResponse(&request, &page), oxa::result::Ok);

    // The digest is cut from the raw URL and escaped afterwards. This URL has 51 characters; the
    // first 40, up to the quote before x, are kept and "<...>" follows, whose own brackets are
    // then escaped. Cutting after escaping could split an entity such as "&quot;".
    EXPECT_EQ(page.view(), std::string(PreparedTexts()) +
                               "\nhttp://arenix.example.com/login?&lt;game&gt;&amp;&quot;x&quot;/and/more|"
                               "http://arenix.example.com/login?&lt;game&gt;&amp;&quot;&lt;...&gt;|[BlockedByWebAV]|" +
                               Link + "|[FalsePositiveWarn]|[SourceCloud]|[MessageGeneratedTimestamp]");
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

// What the page inserts from the request goes in escaped and is never searched again: a URL or a
// link that holds a later placeholder shows it as it is.
TEST_F(ArenixPage, UrlAndLinkGoInAsValues)
{
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    struct Case
    {
        // Also serves as the expected text of both the URL and its digest, so it must be short
        // enough to be shown whole and hold nothing that HTML escaping changes. The longest here
        // has 39 characters.
        const char* url;
        const char* link;
        // The link is percent-encoded, not HTML-escaped: quotes and angle brackets become %22, %3C
        // and %3E, while "&", "$" and "%" stay.
        const char* shownLink;
    };
    for (const Case& testCase : {
             Case{"http://e.com/$FalsePositiveWarn", Link, Link},
             Case{"http://e.com/%DETECTSOURCE%$Reason", Link, Link},
             Case{"http://e.com/$MessageGeneratedTimestamp", Link, Link},
             Case{"http://arenix.example.com/", "http://wz.local/fp?u=\"<x>\"&$FalsePositiveWarn%DETECTSOURCE%",
                  "http://wz.local/fp?u=%22%3Cx%3E%22&$FalsePositiveWarn%DETECTSOURCE%"},
         }) {
        SCOPED_TRACE(testCase.url);
        auto request = Request(testCase.url);
        request.falsePositiveLink = testCase.link;

        oxa::string8_t page(Untouched);
        ASSERT_EQ(provider->GetResponse(&request, &page), oxa::result::Ok);

        EXPECT_EQ(page.view(), std::string(PreparedTexts()) + "\n" + testCase.url + "|" + testCase.url +
                                   "|[BlockedByWebAV]|" + testCase.shownLink +
                                   "|[FalsePositiveWarn]|[SourceCloud]|[MessageGeneratedTimestamp]");
    }
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

// A false-positive text the localizer lacks takes the link's caption with it; others stay.
TEST_F(ArenixPage, MissingTextsLeaveTheirPlaceholdersButTheLinkCaption)
{
    auto texts = AllTexts();
    texts.erase(u"FalsePositiveWarn");
    texts.erase(u"MessageGeneratedTimestamp");
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template(), texts);
    const auto request = Request("http://arenix.example.com/");

    oxa::string8_t page;
    ASSERT_EQ(provider->GetResponse(&request, &page), oxa::result::Ok);

    // The caption's place is empty, hence "||", but the link before it is still there, and the
    // timestamp's placeholder remains as written.
    EXPECT_EQ(page.view(), std::string(PreparedTexts()) +
                               "\nhttp://arenix.example.com/|http://arenix.example.com/|[BlockedByWebAV]|" + Link +
                               "||[SourceCloud]|$MessageGeneratedTimestamp");
    // One error record for each of the two erased texts, though the page itself succeeds.
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 2U);
}

TEST_F(ArenixPage, RequestsThatGiveNoPage)
{
    auto texts = AllTexts();
    texts.erase(u"SourceCloud");
    // Made while the table lacks the source text: the provider itself can be created, and only its
    // GetResponse fails.
    const auto withoutSource = m_host.MakePage<IResponseProvider, Page>(Template(), texts);
    const auto provider = m_host.MakePage<IResponseProvider, Page>(Template());
    struct Case
    {
        const char* what;
        // Not owned; the two providers above hold the objects for the whole loop.
        IResponseProvider* provider;
        VerdictReason reason;
        oxa::result_t code;
    };
    for (const Case& testCase : {
             // The codes differ by cause, and the second row sets the source text apart from the
             // caption and the timestamp, whose absence still leaves a page.
             Case{"a black-list verdict", provider.Get(), VerdictReason::BlackList, oxa::result::UnknownException},
             Case{"no source text", withoutSource.Get(), VerdictReason::Categories, oxa::result::NotFound},
         }) {
        SCOPED_TRACE(testCase.what);
        const auto request = Request("http://arenix.example.com/", testCase.reason);
        oxa::string8_t page(Untouched);
        EXPECT_EQ(testCase.provider->GetResponse(&request, &page), testCase.code);
        // A failed call leaves the caller's string as it was.
        EXPECT_EQ(page.view(), Untouched);
    }
}

TEST_F(ArenixPage, NoProductNameNoProvider)
{
    auto texts = AllTexts();
    texts.erase(u"ProductName_Home_Full");
    // The failure comes while the provider is being made, before any request. The inner
    // parentheses keep the comma between the template arguments from splitting the macro's
    // arguments.
    EXPECT_THROW((m_host.MakePage<IResponseProvider, Page>(Template(), texts)), oxa::CheckResultFailedException);
}

} // namespace
