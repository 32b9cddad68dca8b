// The pages of anti-malware, anti-phishing, internet usage, personal information and file
// download control, made through the response provider over small templates, and the anti-banner
// stubs: what each page shows, what it escapes, and how a missing text or a bad request fails.
#include "internal/oxa/module_lock.h"
#include "response_provider_test_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <locale>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace wz::tests;
namespace anti_banner_facade = wz::anti_banner_facade;
namespace anti_malware = wz::anti_malware;
namespace anti_phishing = wz::anti_phishing;
namespace file_download_control = wz::file_download_control;
namespace internet_usage_control = wz::internet_usage_control;
namespace personal_info_control = wz::personal_info_control;

// The code expected when a request holds an enumeration value that its page does not accept, such
// as an undefined detect source or an unknown block reason.
constexpr oxa::result_t Precondition = static_cast<oxa::result_t>(0x80000072);
constexpr const char* Untouched = "untouched";

// Serves both the anti-malware and the anti-phishing page. Each field has its own delimiters, so a
// test can look for "<p>text</p>" and know that nothing else stands in it. The URL and its digest
// are neighbours, which lets one search check both.
constexpr std::string_view WebAvTemplate =
    "<html %RTL_SUPPORT_TEXT_DIRECTION%><h1>$PRODUCT ($PRODNAME1/$PRODNAME2)</h1>"
    "<p>$Action|$DetailsTitle|$UrlSectionTitle|$Reason|$BlockedByWebAV</p>"
    "<p>%URLTOREPORT%</p><p>%URLTOREPORTDIGEST%</p><p>%DETECTSOURCE%</p>"
    "<a href=\"%FALSEPOSITIVEWARNURL%\">$FalsePositiveWarn</a><p>$MessageGeneratedTimestamp</p>";
// The second part of the anti-phishing template. It brings the closing tag, which the anti-malware
// template gets as a second part of its own.
constexpr std::string_view PhishingColours = "<style>%TITLE_BACKGROUND% %PANEL_BACKGROUND%</style></html>";
// Serves the three pages that give a reason in place of a detect source. It has the false-positive
// link as well, although these pages offer none, to show that both the link and its caption are
// emptied.
constexpr std::string_view ReasonTemplate =
    "<html %RTL_SUPPORT_TEXT_DIRECTION%><h1>$PRODUCT</h1>"
    "<p>$Action|$DetailsTitle|$UrlSectionTitle|$Reason|$BlockedByParentalControl|$BackControlText</p>"
    "<p>%URLTOREPORT%</p><p>%URLTOREPORTDIGEST%</p><p>%REASON_INFO%</p>"
    "<a href=\"%FALSEPOSITIVEWARNURL%\">$FalsePositiveWarn</a><p>$MessageGeneratedTimestamp</p></html>";

// Has the four characters that are escaped as entities and is 24 bytes long, below the digest's
// limit of 40, so the page shows the same text for the URL and for its digest.
constexpr std::string_view HostileUrl = "http://example.com/<b>&\"";
constexpr std::string_view HostileUrlShown = "http://example.com/&lt;b&gt;&amp;&quot;";
// The ampersand stays as it is when the link goes into its attribute.
constexpr std::string_view FalsePositiveLink = "http://fp.example.com/open?id=1&t=2";

bool Contains(const std::string& page, std::string_view part)
{
    return page.find(part) != std::string::npos;
}

// Every text but those of `keys`.
Texts Without(std::initializer_list<const char16_t*> keys)
{
    // Starts from a full set each time, so a fixture states only what it lacks. A key that is not
    // there is passed over by erase, so a misspelt one would silently remove nothing.
    Texts texts = EnglishTexts();
    for (const char16_t* key : keys) {
        texts.erase(key);
    }
    return texts;
}

// Every text, with `key` giving `text`.
Texts With(const char16_t* key, const char16_t* text)
{
    Texts texts = EnglishTexts();
    // Replaces the text of a key that exists and adds the key if it does not.
    texts[key] = text;
    return texts;
}

// Lets one parameterised test run over all five pages, although each page has its own request and
// provider types; PageOf maps a value to them.
enum class Kind : std::uint8_t
{
    AntiMalware,
    AntiPhishing,
    InternetUsage,
    PersonalInfo,
    FileDownload
};

// Holds a host with small templates and one response provider made over it. The tests ask that
// provider for the page provider of a service, fill a request and compare the page; the end of
// each test checks that nothing is left alive.
class PagesTest : public testing::Test
{
protected:
    // Derived fixtures pass their own table of texts, because the texts have to be settled before
    // the host and the provider are made.
    explicit PagesTest(wz::host::LocalizationTable texts = PageTexts()) : m_host(std::move(texts))
    {
        m_host.templates.Write("anti_malware.html", WebAvTemplate, "</html>");
        m_host.templates.Write("anti_phishing.html", WebAvTemplate, PhishingColours);
        for (const char* name : {"internet_usage_control", "personal_info_control", "file_download_control"}) {
            m_host.templates.Write(std::string(name) + ".html", ReasonTemplate);
        }
        // Counted after the host is set up and just before the provider is made, so that the
        // difference at the end belongs to the provider and what came from it.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_provider = m_host.Constructed();
    }
    void TearDown() override
    {
        // The provider has to go first: it counts as a live object itself. The test body has ended
        // by now, so its local pages and page providers are gone too, and a higher count means
        // that a reference was kept. The same holds for the allocator's blocks.
        m_provider.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
    }

    // The page provider of `Service` for `culture`.
    template <class Page, class Service>
    oxa::objptr_t<Page> PageProvider(std::uint32_t culture = English)
    {
        const auto chosen = Culture(culture);
        // Goes back to the caller even after a failed EXPECT, since a function with a return value
        // cannot use ASSERT.
        oxa::objptr_t<Page> page;
        EXPECT_EQ(As<Service>(m_provider)->GetResponse(&chosen, page.Receive()), oxa::result::Ok);
        return page;
    }

    // Asks for a new page provider on every call and fills one page through it. The text starts as
    // the marker and is copied out whatever the code is, so a test can check both the code and
    // that a failed call left the page alone.
    template <class Page, class Service, class Request>
    oxa::result_t Fill(const Request& request, std::string& page, std::uint32_t culture = English)
    {
        oxa::string8_t text(Untouched);
        const oxa::result_t code = PageProvider<Page, Service>(culture)->GetResponse(&request, &text);
        page = std::string(text.view());
        return code;
    }

    // The one helper for a single page that takes a culture; the others use the default.
    oxa::result_t AntiMalwarePage(const anti_malware::AntiMalwareResponseRequest& request, std::string& page,
                                  std::uint32_t culture = English)
    {
        return Fill<anti_malware::IResponseProvider, anti_malware::IResponseServiceProvider>(request, page, culture);
    }
    oxa::result_t AntiPhishingPage(const anti_phishing::ResponseRequest& request, std::string& page)
    {
        return Fill<anti_phishing::IResponseProvider, anti_phishing::IResponseServiceProvider>(request, page);
    }
    // The default URL has nothing to escape, so tests of the reason can compare the page with
    // plain text.
    oxa::result_t InternetUsagePage(internet_usage_control::BlockReason reason, std::string& page,
                                    std::string_view url = "http://example.com/")
    {
        internet_usage_control::InternetUsageControlResponseRequest request;
        request.reason = reason;
        request.url = oxa::string8_t(url);
        return Fill<internet_usage_control::IResponseProvider, internet_usage_control::IResponseServiceProvider>(
            request, page);
    }

    // The page of `kind` for `url`, with the false-positive `link` on the pages that offer one.
    oxa::result_t PageOf(Kind kind, std::string_view url, std::string_view link, std::string& page)
    {
        // There is no default label, so a compiler can warn when a new kind has no case. All five
        // cases return.
        switch (kind) {
        case Kind::AntiMalware: {
            auto request = MalwareRequest(anti_malware::DetectSource::Database, url);
            // Replaces the link that MalwareRequest put in, so that both pages with a link show
            // the caller's.
            request.falsePositiveUrl = oxa::string8_t(link);
            return AntiMalwarePage(request, page);
        }
        case Kind::AntiPhishing: {
            anti_phishing::ResponseRequest request;
            request.detectSource = anti_phishing::ResponseDetectSource::Database;
            request.url = oxa::string8_t(url);
            request.falsePositiveUrl = oxa::string8_t(link);
            return AntiPhishingPage(request, page);
        }
        // The link is dropped for this kind and the two below: their requests are filled without
        // one.
        case Kind::InternetUsage:
            return InternetUsagePage(internet_usage_control::BlockReason::DayLimitExhausted, page, url);
        case Kind::PersonalInfo: {
            personal_info_control::PersonalInfoControlResponseRequest request;
            request.url = oxa::string8_t(url);
            return Fill<personal_info_control::IResponseProvider, personal_info_control::IResponseServiceProvider>(
                request, page);
        }
        case Kind::FileDownload: {
            file_download_control::FileDownloadControlResponseRequest request;
            request.url = oxa::string8_t(url);
            return Fill<file_download_control::IResponseProvider, file_download_control::IResponseServiceProvider>(
                request, page);
        }
        }
        // Reached only with a value that is no enumerator of Kind; the page is then not written.
        return oxa::result::InvalidArgument;
    }

    // A complete request whose source is up to the test. The URL is the one with characters to
    // escape unless the caller gives another.
    static anti_malware::AntiMalwareResponseRequest MalwareRequest(anti_malware::DetectSource source,
                                                                   std::string_view url = HostileUrl)
    {
        anti_malware::AntiMalwareResponseRequest request;
        request.malwareDetected = 1;
        request.detectSource = source;
        request.url = oxa::string8_t(url);
        request.falsePositiveUrl = oxa::string8_t(FalsePositiveLink);
        return request;
    }

    // Declared before the provider, so it is destroyed after it: members go in reverse order.
    ResponseProviderHost m_host;
    oxa::objptr_t<oxa::IObject> m_provider;

private:
    std::int32_t m_objectsBefore = 0;
};

// Compares the whole page, so text that is added, lost or moved anywhere in it shows up here; the
// other tests look only at the part they are about.
TEST_F(PagesTest, AntiMalwarePageShowsEverythingAndEndsWithTheMarker)
{
    std::string page;
    ASSERT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Cloud), page), oxa::result::Ok);
    // The product name is split at its first space: "Wz Home Security" gives "Wz" and "Home
    // Security". Each part of the time is padded with a space to two characters, hence the two
    // spaces before the 9. The marker comes after the closing tag of the template.
    EXPECT_EQ(page, "<html dir=\"ltr\"><h1>Wz Home Security (Wz/Home Security)</h1>"
                    "<p>Access denied|Details|Address|Reason|Blocked by web protection</p>"
                    "<p>http://example.com/&lt;b&gt;&amp;&quot;</p><p>http://example.com/&lt;b&gt;&amp;&quot;</p>"
                    "<p>the cloud</p><a href=\"http://fp.example.com/open?id=1&t=2\">Open anyway</a>"
                    "<p>Made at  9: 5: 7</p></html><!-- ZT-WZ-ResponseTemplate AntiMalwareCloud -->");
    EXPECT_TRUE(m_host.ErrorRecords().empty());
}

// The marker is written down apart from the text because it does not follow from it: the user's
// list shows as "your list" but is marked AntiMalwareUserList.
struct SourceCase
{
    anti_malware::DetectSource source;
    const char* text;
    const char* marker;
};

// PagesTest is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second testing::Test base.
class AntiMalwareSources : public PagesTest, public testing::WithParamInterface<SourceCase>
{};

TEST_P(AntiMalwareSources, NameTheSourceInTextAndMarker)
{
    std::string page;
    ASSERT_EQ(AntiMalwarePage(MalwareRequest(GetParam().source), page), oxa::result::Ok);
    // The tags around the text make sure that it fills the whole paragraph, as a longer text
    // containing it would not match.
    EXPECT_TRUE(Contains(page, std::string("<p>") + GetParam().text + "</p>")) << page;
    // Nothing may follow the marker, not even a line break.
    EXPECT_TRUE(page.ends_with(std::string("<!-- ZT-WZ-ResponseTemplate ") + GetParam().marker + " -->")) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AntiMalwareSources,
    testing::Values(SourceCase{anti_malware::DetectSource::Database, "the database", "AntiMalwareDatabase"},
                    SourceCase{anti_malware::DetectSource::Cloud, "the cloud", "AntiMalwareCloud"},
                    SourceCase{anti_malware::DetectSource::UserList, "your list", "AntiMalwareUserList"}));

// Two kinds of bad source give the same code but different records: the undefined one is traced as
// a RuntimeError, the number outside the enumeration as a CheckFailedException.
TEST_F(PagesTest, AntiMalwarePageWithoutAKnownSourceFailsAndLeavesThePageAlone)
{
    std::string page;
    EXPECT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Undefined), page), Precondition);
    EXPECT_EQ(page, Untouched);
    // Fatal, because the next check indexes the record.
    ASSERT_EQ(m_host.ErrorRecords().size(), 1U);
    EXPECT_TRUE(Contains(m_host.ErrorRecords()[0].text, "RuntimeError - Invalid argument"))
        << m_host.ErrorRecords()[0].text;

    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may send it
    EXPECT_EQ(AntiMalwarePage(MalwareRequest(static_cast<anti_malware::DetectSource>(4)), page), Precondition);
    EXPECT_EQ(page, Untouched);
    // The records pile up in the host through the test, so the last one belongs to the second
    // request.
    EXPECT_TRUE(Contains(m_host.ErrorRecords().back().text, "CheckFailedException"));
}

// The name serves the failure report only; the kind chooses the page.
struct PageCase
{
    const char* name;
    Kind kind;
};

void PrintTo(const PageCase& page, std::ostream* out)
{
    *out << page.name;
}

// Runs a test once for each of the five pages, so that a rule about request values holds for all
// of them.
class EveryPage : public PagesTest, public testing::WithParamInterface<PageCase>
{};

TEST_P(EveryPage, ShowsTheUrlOnlyEscaped)
{
    std::string page;
    ASSERT_EQ(PageOf(GetParam().kind, HostileUrl, FalsePositiveLink, page), oxa::result::Ok);
    // The URL, then its digest, which is the whole URL when it is this short.
    const std::string shown = std::string("<p>") + std::string(HostileUrlShown) + "</p>";
    // The two paragraphs stand next to each other in both templates, so one search proves that the
    // URL and the digest are both there and both escaped.
    EXPECT_TRUE(Contains(page, shown + shown)) << page;
    // Searches the whole page, so the raw URL would be found in an attribute as well as in a
    // paragraph.
    EXPECT_FALSE(Contains(page, HostileUrl)) << page;
    EXPECT_FALSE(Contains(page, "<b>")) << page;
}

TEST_P(EveryPage, NeverFillsInRequestValues)
{
    // Uses placeholders that the templates really have: the detect source on two pages, the reason
    // on the other three and the time on all. Whichever page is made, at least two of them would
    // be filled if values were searched.
    const std::string url = "http://example.com/%DETECTSOURCE%%REASON_INFO%$MessageGeneratedTimestamp";
    const std::string link = "http://fp.example.com/%URLTOREPORT%$MessageGeneratedTimestamp";
    std::string page;
    ASSERT_EQ(PageOf(GetParam().kind, url, link, page), oxa::result::Ok);
    // Nothing in this URL needs escaping, so the raw prefix can be compared. The cut falls inside
    // a placeholder: 19 bytes up to the slash, 14 for "%DETECTSOURCE%" and the 7 of "%REASON" make
    // 40.
    EXPECT_TRUE(Contains(page, "<p>" + url + "</p><p>" + url.substr(0, 40) + "&lt;...&gt;</p>")) << page;
    // On the pages without a link both the address and the caption have to be empty; the "><" in
    // the expected text checks the caption too.
    const bool offersLink = GetParam().kind == Kind::AntiMalware || GetParam().kind == Kind::AntiPhishing;
    EXPECT_TRUE(Contains(page, offersLink ? "href=\"" + link + "\">Open anyway<" : "href=\"\"><")) << page;
}

// Each kind appears once; a new page has to be added here to come under the tests above.
INSTANTIATE_TEST_SUITE_P(Pages, EveryPage,
                         testing::Values(PageCase{"anti_malware", Kind::AntiMalware},
                                         PageCase{"anti_phishing", Kind::AntiPhishing},
                                         PageCase{"internet_usage_control", Kind::InternetUsage},
                                         PageCase{"personal_info_control", Kind::PersonalInfo},
                                         PageCase{"file_download_control", Kind::FileDownload}));

// Only the two pages whose requests carry a false-positive link.
class PageWithLink : public PagesTest, public testing::WithParamInterface<PageCase>
{};

TEST_P(PageWithLink, KeepsTheLinkInItsAttribute)
{
    std::string page;
    // The link starts its parameter with a double quote, which would close the attribute if it
    // went in as it is.
    ASSERT_EQ(PageOf(GetParam().kind, HostileUrl, "http://fp.example.com/?u=\"><script>x</script>", page),
              oxa::result::Ok);
    // The quote and the angle brackets are encoded while the slash of the closing tag stays, so
    // the value still ends at the template's own quote.
    EXPECT_TRUE(Contains(page, "href=\"http://fp.example.com/?u=%22%3E%3Cscript%3Ex%3C/script%3E\">")) << page;
    EXPECT_FALSE(Contains(page, "<script>"));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageWithLink,
                         testing::Values(PageCase{"anti_malware", Kind::AntiMalware},
                                         PageCase{"anti_phishing", Kind::AntiPhishing}));

TEST_F(PagesTest, DigestCutsBeforeACharacterItWouldSplit)
{
    // 39 ASCII bytes, then a two-byte letter.
    const std::string url = "http://example.com/abcdefghijklmnopqrst\xC3\xA9";
    std::string page;
    ASSERT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Cloud, url), page), oxa::result::Ok);
    // The full URL keeps its last letter as two raw bytes; only the digest loses it and ends after
    // 39 bytes.
    EXPECT_TRUE(Contains(page, "<p>" + url + "</p><p>http://example.com/abcdefghijklmnopqrst&lt;...&gt;</p>")) << page;
}

// The colours are the title's and the panel's, joined by a space as the template's style has them.
struct PhishingCase
{
    anti_phishing::ResponseDetectSource source;
    const char* text;
    const char* colours;
};

class AntiPhishingSources : public PagesTest, public testing::WithParamInterface<PhishingCase>
{};

TEST_P(AntiPhishingSources, NameTheSourceAndColourTheHeuristicVerdict)
{
    anti_phishing::ResponseRequest request;
    request.blocked = 1;
    request.detectSource = GetParam().source;
    request.url = oxa::string8_t(HostileUrl);
    request.falsePositiveUrl = oxa::string8_t(FalsePositiveLink);
    std::string page;
    ASSERT_EQ(AntiPhishingPage(request, page), oxa::result::Ok);
    EXPECT_TRUE(Contains(page, std::string("<p>") + GetParam().text + "</p>")) << page;
    // The closing tags are part of the match, so both colours are filled and nothing follows them
    // inside the style.
    EXPECT_TRUE(Contains(page, std::string("<style>") + GetParam().colours + "</style></html>")) << page;
    // The closing marker belongs to the anti-malware page; this page is made without one.
    EXPECT_FALSE(Contains(page, "ZT-WZ-ResponseTemplate"));
    EXPECT_TRUE(m_host.ErrorRecords().empty());
}

// The database and the cloud share one pair of colours; only the heuristic verdict has its own.
INSTANTIATE_TEST_SUITE_P(
    Sources, AntiPhishingSources,
    testing::Values(PhishingCase{anti_phishing::ResponseDetectSource::Database, "database verdict", "#BF0A0A #E33630"},
                    PhishingCase{anti_phishing::ResponseDetectSource::Heuristic, "heuristic verdict",
                                 "#DC9C00 #FFC02D"},
                    PhishingCase{anti_phishing::ResponseDetectSource::Cloud, "cloud verdict", "#BF0A0A #E33630"}));

// The unknown source alone does not fail the page; the missing text for it does, hence NotFound
// and not the precondition code that the anti-malware page gives.
TEST_F(PagesTest, AntiPhishingUnknownSourceFailsWhenTheHostHasNoTextForTheEmptyKey)
{
    anti_phishing::ResponseRequest request;
    request.detectSource = anti_phishing::ResponseDetectSource::Undefined;
    std::string page;
    EXPECT_EQ(AntiPhishingPage(request, page), oxa::result::NotFound);
    EXPECT_EQ(page, Untouched);
    // The raw value is traced before the text is looked up, so it is the first record and the
    // failed lookup the second.
    ASSERT_EQ(m_host.ErrorRecords().size(), 2U);
    EXPECT_EQ(m_host.ErrorRecords()[0].text, "Unknown detect source, raw value: 0");
}

// The counterpart of the test above: the same unknown source, but now the host has a text to show
// for it.
class PagesWithATextForTheEmptyKey : public PagesTest
{
protected:
    PagesWithATextForTheEmptyKey() : PagesTest(PageTexts(With(u"", u"an unnamed source")))
    {}
};

TEST_F(PagesWithATextForTheEmptyKey, AntiPhishingUnknownSourceIsTracedAndShowsThatText)
{
    // 0 is the undefined source and 7 lies outside the enumeration; both take the same path.
    for (const unsigned source : {0U, 7U}) {
        // The loop shares one host, so the records of the first round are still there in the
        // second and only the growth can be checked.
        const std::size_t before = m_host.ErrorRecords().size();
        anti_phishing::ResponseRequest request;
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may send it
        request.detectSource = static_cast<anti_phishing::ResponseDetectSource>(static_cast<std::uint8_t>(source));
        std::string page;
        ASSERT_EQ(AntiPhishingPage(request, page), oxa::result::Ok) << source;
        EXPECT_TRUE(Contains(page, "<p>an unnamed source</p>")) << page;
        // An unknown source is no heuristic one.
        EXPECT_TRUE(Contains(page, "<style>#BF0A0A #E33630</style>")) << page;
        // Exactly one more record: with the text found, the trace of the raw value is the only
        // complaint.
        ASSERT_EQ(m_host.ErrorRecords().size(), before + 1);
        EXPECT_EQ(m_host.ErrorRecords().back().text, "Unknown detect source, raw value: " + std::to_string(source));
    }
}

struct ReasonCase
{
    internet_usage_control::BlockReason reason;
    const char* text;
};

class InternetUsageReasons : public PagesTest, public testing::WithParamInterface<ReasonCase>
{};

// Compares the whole page for each reason. The link's address and caption come out empty, because
// this page offers no false-positive link, and "Back" fills a placeholder that only this template
// has.
TEST_P(InternetUsageReasons, ShowTheirText)
{
    std::string page;
    ASSERT_EQ(InternetUsagePage(GetParam().reason, page), oxa::result::Ok);
    EXPECT_EQ(page, std::string("<html dir=\"ltr\"><h1>Wz Home Security</h1>"
                                "<p>Access denied|Details|Address|Reason|Blocked by parental control|Back</p>"
                                "<p>http://example.com/</p><p>http://example.com/</p><p>") +
                        GetParam().text + "</p><a href=\"\"></a><p>Made at  9: 5: 7</p></html>");
}

// The accepted reasons, each with its own text; a value outside them is the subject of the next
// test.
INSTANTIATE_TEST_SUITE_P(
    Reasons, InternetUsageReasons,
    testing::Values(ReasonCase{internet_usage_control::BlockReason::DayLimitExhausted, "day limit"},
                    ReasonCase{internet_usage_control::BlockReason::ForbiddenDayPeriod, "forbidden period"},
                    ReasonCase{internet_usage_control::BlockReason::OutagePeriod, "outage"}));

TEST_F(PagesTest, InternetUsageReasonOutsideTheLimitsFails)
{
    std::string page;
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may send it
    EXPECT_EQ(InternetUsagePage(static_cast<internet_usage_control::BlockReason>(4), page), Precondition);
    // The reason is rejected before anything reaches the caller's string.
    EXPECT_EQ(page, Untouched);
}

TEST_F(PagesTest, PersonalInformationAndDownloadPagesGiveTheirReason)
{
    std::string page;
    // An empty link is passed, which PageOf does not use for these two kinds.
    ASSERT_EQ(PageOf(Kind::PersonalInfo, HostileUrl, {}, page), oxa::result::Ok);
    // The reason and the empty link are neighbours in the template, so one search covers both.
    EXPECT_TRUE(Contains(page, "<p>personal data</p><a href=\"\"></a>")) << page;
    ASSERT_EQ(PageOf(Kind::FileDownload, HostileUrl, {}, page), oxa::result::Ok);
    EXPECT_TRUE(Contains(page, "<p>download</p><a href=\"\"></a>")) << page;
}

TEST_F(PagesTest, ArabicPagesReadRightToLeftInArabic)
{
    std::string page;
    ASSERT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Cloud), page, Arabic), oxa::result::Ok);
    // The direction follows the culture of the page provider, not the template, which has only a
    // placeholder there.
    EXPECT_TRUE(page.starts_with("<html dir=\"rtl\">")) << page;
    // The first field of the paragraph as UTF-8 bytes. The bar at its end shows that the text is
    // complete.
    EXPECT_TRUE(
        Contains(page, "<p>\xD8\xA7\xD9\x84\xD9\x88\xD8\xB5\xD9\x88\xD9\x84 \xD9\x85\xD9\x85\xD9\x86\xD9\x88\xD8\xB9|"))
        << page;
}

// Pages over texts that lack some keys.
class PagesWithMissingTexts : public PagesTest
{
protected:
    // One set of gaps serves several tests. A page notices only the keys it asks for: the missing
    // PICReason does not disturb the internet usage page, while it fails the personal information
    // page.
    PagesWithMissingTexts()
        : PagesTest(PageTexts(
              Without({u"Action", u"BackControlText", u"FalsePositiveWarn", u"ProductName_Home_Full", u"PICReason"})))
    {}
};

TEST_F(PagesWithMissingTexts, MandatoryKeysStayOptionalKeysGo)
{
    std::string page;
    ASSERT_EQ(InternetUsagePage(internet_usage_control::BlockReason::OutagePeriod, page), oxa::result::Ok);
    // The product name and "$Action" keep their placeholders, but "$BackControlText" is replaced
    // with nothing, so the last field is empty.
    EXPECT_TRUE(Contains(page, "<h1>$PRODUCT</h1><p>$Action|Details|Address|Reason|Blocked by parental control|</p>"))
        << page;
    // The product name, then the key.
    EXPECT_EQ(m_host.ErrorRecords().size(), 2U);
}

// The page is still made when these texts are missing: their placeholders stay and each gap is
// traced.
TEST_F(PagesWithMissingTexts, MissingTextsOfTheAntiMalwarePageOnlyTrace)
{
    std::string page;
    ASSERT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Cloud), page), oxa::result::Ok);
    // Three placeholders depend on the one missing product name, yet it is asked for and traced
    // only once.
    EXPECT_TRUE(Contains(page, "<h1>$PRODUCT ($PRODNAME1/$PRODNAME2)</h1><p>$Action|Details|")) << page;
    EXPECT_TRUE(Contains(page, ">$FalsePositiveWarn</a>")) << page;
    // One record for each missing text, in the order they were asked for.
    const auto records = m_host.ErrorRecords();
    // Fatal, because the three records are indexed below. Their order is the order in which the
    // page asks for its texts.
    ASSERT_EQ(records.size(), 3U);
    EXPECT_TRUE(Contains(records[0].text, "CheckResultFailedException - ProductName_Home_Full: 0x8000004c"))
        << records[0].text;
    EXPECT_TRUE(Contains(records[1].text, "CheckResultFailedException - Action: 0x8000004c")) << records[1].text;
    EXPECT_TRUE(Contains(records[2].text, "CheckResultFailedException - FalsePositiveWarn: 0x8000004c"))
        << records[2].text;
}

TEST_F(PagesWithMissingTexts, AntiPhishingSaysThatTheProductNameFailed)
{
    anti_phishing::ResponseRequest request;
    request.detectSource = anti_phishing::ResponseDetectSource::Cloud;
    std::string page;
    ASSERT_EQ(AntiPhishingPage(request, page), oxa::result::Ok);
    // Only the texts of the records are needed, so they are gathered once for the checks below.
    std::vector<std::string> texts;
    for (const auto& record : m_host.ErrorRecords()) {
        texts.push_back(record.text);
    }
    // A lower bound, since other texts missing from this set are traced after the two about the
    // product name.
    ASSERT_GE(texts.size(), 2U);
    EXPECT_TRUE(Contains(texts[0], "ProductName_Home_Full")) << texts[0];
    // Follows directly on the record of the failed lookup, which names the key.
    EXPECT_EQ(texts[1], "failed to resolve product name. See previous messages for details.");
}

// A reason's text is not like the texts that may stay as placeholders: without it no page is
// given.
TEST_F(PagesWithMissingTexts, MissingReasonTextFailsThePage)
{
    personal_info_control::PersonalInfoControlResponseRequest request;
    std::string page;
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ((Fill<personal_info_control::IResponseProvider, personal_info_control::IResponseServiceProvider>(request,
                                                                                                               page)),
              oxa::result::NotFound);
    EXPECT_EQ(page, Untouched);
}

// A name without a space, so there is nothing to split.
class PagesWithAOneWordProductName : public PagesTest
{
protected:
    PagesWithAOneWordProductName() : PagesTest(PageTexts(With(u"ProductName_Home_Full", u"Wz")))
    {}
};

TEST_F(PagesWithAOneWordProductName, ShowTheWholeNameFirstAndNothingSecond)
{
    std::string page;
    ASSERT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Cloud), page), oxa::result::Ok);
    // "Wz" fills both the full name and the first part, and the second part is empty instead of
    // keeping its placeholder.
    EXPECT_TRUE(Contains(page, "<h1>Wz (Wz/)</h1>")) << page;
}

// Both pages lack their text for the cloud source here.
class PagesWithoutSourceTexts : public PagesTest
{
protected:
    PagesWithoutSourceTexts() : PagesTest(PageTexts(Without({u"SourceCloud", u"DetectCloud"})))
    {}
};

// The source's text is looked up whether or not the template has a place for it, so a template
// without "%DETECTSOURCE%" does not rescue the page.
TEST_F(PagesWithoutSourceTexts, MissingSourceTextFailsThePageThatShowsItOrNot)
{
    std::string withoutSource(WebAvTemplate);
    // Takes out the placeholder and leaves its empty paragraph. The template has it only once.
    withoutSource.erase(withoutSource.find("%DETECTSOURCE%"), std::string_view("%DETECTSOURCE%").size());
    for (const std::string& pageTemplate : {std::string(WebAvTemplate), withoutSource}) {
        // Both files are rewritten in each round, first with the placeholder and then without, so
        // the two pages are tried with the same template.
        m_host.templates.Write("anti_malware.html", pageTemplate);
        m_host.templates.Write("anti_phishing.html", pageTemplate);
        std::string page;
        EXPECT_EQ(AntiMalwarePage(MalwareRequest(anti_malware::DetectSource::Cloud), page), oxa::result::NotFound);
        EXPECT_EQ(page, Untouched);
        anti_phishing::ResponseRequest request;
        request.detectSource = anti_phishing::ResponseDetectSource::Cloud;
        EXPECT_EQ(AntiPhishingPage(request, page), oxa::result::NotFound);
        EXPECT_EQ(page, Untouched);
    }
}

// An uncompressed SWF of one empty frame, and a transparent GIF89a of one pixel.
constexpr std::array<unsigned char, 37> FlashStub{
    0x46, 0x57, 0x53, 0x01, 0x25, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C,
    0x01, 0x00, 0x43, 0x02, 0xEC, 0xE9, 0xD8, 0x3F, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
constexpr std::array<unsigned char, 43> ImageStub{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                                  0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                                  0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                                  0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// The body is a view and owns nothing; the arrays behind it live as long as the program.
struct StubCase
{
    const char16_t* url;
    std::span<const unsigned char> body;
    const char* contentType;
};

// The two stubs differ in length, 37 and 43 bytes, which lets the locale test tell them apart by
// size alone.
constexpr std::span<const unsigned char> Flash(FlashStub);
constexpr std::span<const unsigned char> Image(ImageStub);
// An empty body is an answer of its own here: scripts get it together with a content type.
constexpr std::span<const unsigned char> NoBody;

class AntiBannerStubs : public PagesTest, public testing::WithParamInterface<StubCase>
{};

TEST_P(AntiBannerStubs, ChooseTheBodyByTheUrl)
{
    const auto stub =
        PageProvider<anti_banner_facade::IResponseProvider, anti_banner_facade::IResponseServiceProvider>();
    oxa::bytes_t body;
    // The body and the content type start with old contents. The stub has to replace them and not
    // append to them, which matters most for the empty body of a script.
    body.push_back(1);
    oxa::string8_t contentType("old");
    ASSERT_EQ(stub->GetResponse(oxa::string16_t(GetParam().url), nullptr, &body, &contentType), oxa::result::Ok);
    // Both sides are copied into vectors because the host's byte container and the span are
    // different types.
    EXPECT_EQ(std::vector<unsigned char>(body.begin(), body.end()),
              std::vector<unsigned char>(GetParam().body.begin(), GetParam().body.end()));
    EXPECT_EQ(contentType.view(), GetParam().contentType);
}

// The script check finds ".js" anywhere, since "ad.json" counts too, and ".swf" goes before it:
// "a.js?b.swf" gives the Flash stub. Case does not matter, the query string is looked at as well,
// and a URL that matches nothing, even an empty one, gets the image.
INSTANTIATE_TEST_SUITE_P(
    Urls, AntiBannerStubs,
    testing::Values(StubCase{u"http://ads.example.net/banner.swf", Flash, "application/x-shockwave-flash"},
                    StubCase{u"http://ads.example.net/BANNER.SWF", Flash, "application/x-shockwave-flash"},
                    StubCase{u"http://ads.example.net/show?file=a.swf", Flash, "application/x-shockwave-flash"},
                    StubCase{u"http://ads.example.net/a.js?b.swf", Flash, "application/x-shockwave-flash"},
                    StubCase{u"http://ads.example.net/ad.js", NoBody, "text/javascript"},
                    StubCase{u"http://ads.example.net/ad.json", NoBody, "text/javascript"},
                    StubCase{u"http://ads.example.net/ad.png", Image, "image/gif"}, StubCase{u"", Image, "image/gif"}));

// A classification in which the long s (U+017F) is a small s, as in many real locales.
class LongSCase : public std::ctype<wchar_t>
{
protected:
    // Overrides the form for a single character; the form for a range keeps the behaviour of the
    // base class.
    wchar_t do_toupper(wchar_t c) const override
    {
        return c == L'\u017F' ? L'S' : std::ctype<wchar_t>::do_toupper(c);
    }
};

// Asks twice for the same URL and changes only the global locale in between. The different answers
// show that the locale is consulted on each call and not kept from the first one.
TEST_F(PagesTest, TheAntiBannerStubComparesCaseAsTheGlobalLocaleDoes)
{
    const auto stub =
        PageProvider<anti_banner_facade::IResponseProvider, anti_banner_facade::IResponseServiceProvider>();
    const oxa::string16_t url(u"http://ads.example.net/banner.\u017Fwf");
    oxa::bytes_t classic;
    oxa::bytes_t withLongS;
    oxa::string8_t contentType;
    ASSERT_EQ(stub->GetResponse(url, nullptr, &classic, &contentType), oxa::result::Ok);
    // The new locale takes over the facet and deletes it when the last copy goes, so there is no
    // delete here.
    const auto previous = std::locale::global(std::locale(std::locale::classic(), new LongSCase));
    // The code is kept and checked only after the old locale is back: a failed ASSERT leaves the
    // test at once, and the changed global locale would reach the tests that follow.
    const oxa::result_t answered = stub->GetResponse(url, nullptr, &withLongS, &contentType);
    std::locale::global(previous);

    ASSERT_EQ(answered, oxa::result::Ok);
    // In this locale the URL's ending does not equal ".swf" in upper case, so the image is given
    // as for any other address.
    EXPECT_EQ(classic.size(), ImageStub.size()) << "the \"C\" locale has no upper case for the long s";
    // Now the long s has the upper case S, the ending matches and the same URL gets the Flash
    // stub.
    EXPECT_EQ(withLongS.size(), FlashStub.size());
    EXPECT_EQ(contentType.view(), "application/x-shockwave-flash");
}

} // namespace
