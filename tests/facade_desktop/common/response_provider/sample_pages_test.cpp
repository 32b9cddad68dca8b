// The ten pages of the stand-in host's data folder, in English and in Arabic, made through the
// response provider as a host configures it: each is UTF-8 with every placeholder filled, shows
// the blocked URL escaped, reads in the direction of its language and traces no error.
#include "facade_desktop/common/response_provider/response_provider.h"
#include "host/host_config.h"
#include "host/localization.h"
#include "host/response_pages.h"
#include "internal/oxa/convert_utf.h"
#include "response_provider_test_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace wz::tests;
namespace web_site_control = wz::web_site_control;
using wz::parental_control::web_site_control::BlockPageParameters;

// Holds each of the characters <, >, & and a double quote, so a page that puts the URL in without
// escaping shows it: the raw form and the escaped form differ and the test can look for both.
constexpr std::string_view BlockedUrl = "http://example.com/<b>&\"";
// The same URL after HTML escaping: < gives &lt;, > gives &gt;, & gives &amp; and the quote gives
// &quot;. It is written out by hand, so a change to BlockedUrl needs the same change here.
constexpr std::string_view BlockedUrlShown = "http://example.com/&lt;b&gt;&amp;&quot;";
// Goes into the requests that carry a link. The test does not search the page for it, so its text
// may change without touching an expectation.
constexpr std::string_view FalsePositiveLink = "http://fp.example.com/open?id=1&t=2";

// The categories that the sample pages name.
constexpr std::uint32_t AdultContent = 21;
// Each of these IDs needs an entry in the name table that the SamplePages constructor sets.
constexpr std::uint32_t OtherHarmful = 114;
constexpr std::uint32_t GameAccountPhishing = 130;

// The build must define the macro as a string literal that names the data folder. The
// localization, the host configuration and the page settings are all read from under it.
constexpr const char* DataFolder = WZ_HOST_DATA_PATH;

// "$" and a letter, or "%", capitals and "_" and "%": what a placeholder looks like.
bool HoldsPlaceholder(std::string_view page)
{
    // Written as at + 1 < size rather than at < size - 1, because the size is unsigned: for an
    // empty page, size - 1 would wrap to a huge number and the loop would read past the end.
    for (std::size_t at = 0; at + 1 < page.size(); ++at) {
        // Arabic letters in UTF-8 are bytes above 0x7F, which are negative where char is signed,
        // and isalpha and isupper are undefined for such values.
        const auto next = static_cast<unsigned char>(page[at + 1]);
        if (page[at] == '$' && std::isalpha(next) != 0) {
            return true;
        }
        // The next character must be a capital or an underscore, so an ordinary percent sign, as
        // in "100%;" or "%20", is not taken for a placeholder.
        if (page[at] == '%' && (std::isupper(next) != 0 || next == '_')) {
            // Finds where the run of capitals ends. In "%URLTOREPORT%" that is the closing "%", so
            // the page fails; in "%REASON is" it is a space, so the text passes. A run that
            // reaches the end of the page gives npos and also passes.
            const std::size_t end = page.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at + 1);
            if (end != std::string_view::npos && page[end] == '%') {
                return true;
            }
        }
    }
    return false;
}

// The page's <html> tag, which sets the direction of the whole page.
std::string_view HtmlTag(std::string_view page)
{
    // A page without the tag gives an empty view. The search for the direction then finds nothing,
    // and the test fails there.
    const std::size_t start = page.find("<html");
    if (start == std::string_view::npos) {
        return {};
    }
    // The + 1 keeps the closing ">": in a page that starts with <html dir="ltr">, start is 0 and
    // ">" is at 15, so 16 characters are returned.
    return page.substr(start, page.find('>', start) - start + 1);
}

// The UTF-16 text is thrown away; only the result code of the conversion matters.
bool IsUtf8(std::string_view page)
{
    oxa::string16_t decoded;
    return oxa::Succeeded(wz::helpers::ConvertUtf8ToUtf16(page.data(), page.data() + page.size(), decoded));
}

// Owns one host and one response provider, and asks that provider for pages through whichever
// service interface a case names. Failures inside are non-fatal expectations, so a failed step is
// recorded and the test goes on.
class SamplePages
{
public:
    // Builds everything in the order it depends on: the host from the data folder's localization
    // and environment, then the category names, then the provider, which is created first and
    // configured after.
    SamplePages()
        : m_host(wz::host::LoadLocalization(std::filesystem::path(DataFolder) / wz::host::LocalizationFolderName),
                 wz::host::CreateEnvironment(
                     wz::host::LoadHostConfig(std::filesystem::path(DataFolder) / wz::host::HostConfigFileName)
                         .environment))
    {
        // One name for each ID, whatever the culture, so the Arabic pages name their categories in
        // English too.
        m_host.categoryViews.view.names = {
            {AdultContent, u"Adult content"}, {OtherHarmful, u"Other harmful"}, {GameAccountPhishing, u"Games"}};
        // Create fills m_provider, and the Construct call below goes through that pointer, so the
        // two cannot change places.
        EXPECT_EQ(m_host.Create(0, m_provider), oxa::result::Ok);
        const auto settings = wz::host::ResponsePageSettings(DataFolder);
        EXPECT_EQ(As<wz::response_provider::IConstruct>(m_provider)->Construct(&settings), oxa::result::Ok);
    }

    // The page of the service interface S, asked with `request` through the page interface P.
    template <class S, class P, class Request>
    std::string Page(std::uint32_t culture, const Request& request)
    {
        const auto chosen = Culture(culture);
        oxa::objptr_t<P> provider;
        // Asks in two steps: the service interface S hands out a page provider for the culture,
        // and Fill then asks that provider for the page itself.
        EXPECT_EQ(As<S>(m_provider)->GetResponse(&chosen, provider.Receive()), oxa::result::Ok);
        return Fill(provider, request);
    }

    // Serves three of the sample cases. The flag blocker picks the call that makes the page, while
    // strict only sets a field of the verdict.
    std::string WebSiteControlPage(std::uint32_t culture, bool blocker, bool strict)
    {
        const auto chosen = Culture(culture);
        web_site_control::WebSiteControlResponseRequest request;
        // This reason needs at least one category in the list, because a page asked for with none
        // fails when its marker is made. The push_back below keeps to that.
        request.verdict.serviceVerdict.verdictReason = web_site_control::VerdictReason::Categories;
        request.verdict.serviceVerdict.categories.push_back({web_site_control::CategoryReason::Cloud, AdultContent});
        request.verdict.isStrictProhibitedResource = strict;
        request.url = oxa::string8_t(BlockedUrl);
        request.falsePositiveUrl = oxa::string8_t(FalsePositiveLink);
        const auto service = As<web_site_control::IResponseServiceProvider>(m_provider);
        oxa::objptr_t<web_site_control::IResponseProvider> provider;
        // The blocker's call takes no verdict; the other call is given the verdict as well, so
        // only there can strict influence which provider comes back. Both then get the same
        // request in Fill.
        EXPECT_EQ(blocker ? service->GetBlockerResponse(&chosen, provider.Receive())
                          : service->GetResponse(&chosen, &request.verdict, provider.Receive()),
                  oxa::result::Ok);
        return Fill(provider, request);
    }

    // Static, so that the request builders in the list of cases can call it without a SamplePages
    // object.
    static BlockPageParameters CategoryRequest(std::uint32_t category)
    {
        BlockPageParameters request;
        request.url = oxa::string8_t(BlockedUrl);
        request.verdictReason = web_site_control::VerdictReason::Categories;
        request.categories.push_back({web_site_control::CategoryReason::Cloud, category});
        request.falsePositiveLink = oxa::string8_t(FalsePositiveLink);
        return request;
    }

    // Counts over the whole life of the host, so it includes errors traced while the provider was
    // created and configured.
    std::size_t Errors() const
    {
        return m_host.ErrorRecords().size();
    }

private:
    template <class P, class Request>
    static std::string Fill(const oxa::objptr_t<P>& provider, const Request& request)
    {
        // An empty provider gives an empty page instead of a null dereference, and the test's
        // check for an empty page then reports the failure.
        if (!provider) {
            return {};
        }
        oxa::string8_t page;
        EXPECT_EQ(provider->GetResponse(&request, &page), oxa::result::Ok);
        // Copies the text, because the view points into the local string, which ends with this
        // function.
        return std::string(page.view());
    }

    // Declared before the provider: members are destroyed in reverse order, so the provider is
    // released while its host still exists.
    ResponseProviderHost m_host;
    oxa::objptr_t<oxa::IObject> m_provider;
};

// Hides the interface pair and the request type of each page behind one function, so that a single
// test body serves them all.
struct SampleCase
{
    const char* name;
    std::function<std::string(SamplePages& pages, std::uint32_t culture)> page;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const SampleCase& sample, std::ostream* out)
{
    *out << sample.name;
}

class SamplePage : public testing::TestWithParam<SampleCase>
{};

TEST_P(SamplePage, IsWholeInBothLanguages)
{
    // One provider makes both pages, English first, so the error count at the end covers the two
    // languages together.
    SamplePages pages;
    for (const std::uint32_t culture : {English, Arabic}) {
        const std::string page = GetParam().page(pages, culture);
        EXPECT_FALSE(page.empty()) << culture;
        EXPECT_TRUE(IsUtf8(page)) << culture;
        EXPECT_FALSE(HoldsPlaceholder(page)) << culture << ": " << page;
        EXPECT_NE(page.find(BlockedUrlShown), std::string::npos) << culture << ": " << page;
        // Needed beside the check above: a page may show the URL in several places, escaped in one
        // and raw in another.
        EXPECT_EQ(page.find(BlockedUrl), std::string::npos) << culture << ": " << page;
        // Catches a URL escaped only in part, such as one where just & was replaced, which the
        // search for the whole raw URL would miss. It also means that a sample page cannot use a
        // bare <b> tag of its own.
        EXPECT_EQ(page.find("<b>"), std::string::npos) << culture << ": " << page;
        // Compares the exact text, so the attribute must be in lower case with double quotes and
        // without spaces around the equals sign.
        EXPECT_NE(HtmlTag(page).find(culture == Arabic ? "dir=\"rtl\"" : "dir=\"ltr\""), std::string_view::npos)
            << culture << ": " << HtmlTag(page);
    }
    EXPECT_EQ(pages.Errors(), 0U);
}

// All three template arguments must be given by the caller: the builders are lambdas, and Request
// cannot be deduced through the conversion to std::function.
template <class S, class P, class Request>
SampleCase PageCase(const char* name, const std::function<Request()>& request)
{
    // Captures the builder by copy, since the parameter refers to a temporary that is gone when
    // the test runs. The builder is called for each culture, so no request is shared between
    // pages.
    return {name,
            [request](SamplePages& pages, std::uint32_t culture) { return pages.Page<S, P>(culture, request()); }};
}

// There is no name generator, so the tests are numbered by position in this list. A new case is
// best added at the end if the numbers are used in a test filter.
INSTANTIATE_TEST_SUITE_P(
    Pages, SamplePage,
    testing::Values(
        PageCase<wz::anti_phishing::IResponseServiceProvider, wz::anti_phishing::IResponseProvider,
                 wz::anti_phishing::ResponseRequest>("anti_phishing",
                                                     [] {
                                                         wz::anti_phishing::ResponseRequest request;
                                                         request.detectSource =
                                                             wz::anti_phishing::ResponseDetectSource::Heuristic;
                                                         request.url = oxa::string8_t(BlockedUrl);
                                                         request.falsePositiveUrl = oxa::string8_t(FalsePositiveLink);
                                                         return request;
                                                     }),
        PageCase<wz::anti_malware::IResponseServiceProvider, wz::anti_malware::IResponseProvider,
                 wz::anti_malware::AntiMalwareResponseRequest>("anti_malware",
                                                               [] {
                                                                   wz::anti_malware::AntiMalwareResponseRequest request;
                                                                   request.detectSource =
                                                                       wz::anti_malware::DetectSource::Cloud;
                                                                   request.url = oxa::string8_t(BlockedUrl);
                                                                   request.falsePositiveUrl =
                                                                       oxa::string8_t(FalsePositiveLink);
                                                                   return request;
                                                               }),
        PageCase<wz::harmful::IResponseServiceProvider, wz::harmful::IResponseProvider, BlockPageParameters>(
            "harmful", [] { return SamplePages::CategoryRequest(OtherHarmful); }),
        PageCase<wz::arenix::IResponseServiceProvider, wz::arenix::IResponseProvider, BlockPageParameters>(
            "arenix", [] { return SamplePages::CategoryRequest(GameAccountPhishing); }),
        SampleCase{
            "web_site_control",
            [](SamplePages& pages, std::uint32_t culture) { return pages.WebSiteControlPage(culture, false, false); }},
        PageCase<wz::internet_usage_control::IResponseServiceProvider, wz::internet_usage_control::IResponseProvider,
                 wz::internet_usage_control::InternetUsageControlResponseRequest>(
            "internet_usage_control",
            [] {
                // Carries no false positive link, unlike the requests above.
                wz::internet_usage_control::InternetUsageControlResponseRequest request;
                request.reason = wz::internet_usage_control::BlockReason::ForbiddenDayPeriod;
                request.url = oxa::string8_t(BlockedUrl);
                return request;
            }),
        PageCase<wz::personal_info_control::IResponseServiceProvider, wz::personal_info_control::IResponseProvider,
                 wz::personal_info_control::PersonalInfoControlResponseRequest>(
            "personal_info_control",
            [] {
                wz::personal_info_control::PersonalInfoControlResponseRequest request;
                request.url = oxa::string8_t(BlockedUrl);
                return request;
            }),
        PageCase<wz::file_download_control::IResponseServiceProvider, wz::file_download_control::IResponseProvider,
                 wz::file_download_control::FileDownloadControlResponseRequest>(
            "file_download_control",
            [] {
                wz::file_download_control::FileDownloadControlResponseRequest request;
                request.url = oxa::string8_t(BlockedUrl);
                return request;
            }),
        SampleCase{
            "web_site_blocker",
            [](SamplePages& pages, std::uint32_t culture) { return pages.WebSiteControlPage(culture, true, false); }},
        SampleCase{"strict_prohibited", [](SamplePages& pages, std::uint32_t culture) {
                       // Differs from the "web_site_control" case only in the strict flag.
                       return pages.WebSiteControlPage(culture, false, true);
                   }}));

} // namespace
