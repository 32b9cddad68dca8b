// The web site blocker's page interface over the response provider: the culture of the client
// process, the verdict made from the request, the web site blocker's page whatever the verdict,
// and failures of each step.
#include "../web_site_control/page_test_host.h"
#include "facade_desktop/common/response_provider/parental_control/response_provider_adapter.h"
#include "facade_desktop/common/response_provider/web_site_control/web_site_control_page.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/boundary.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/response_provider.h"
#include "wz/web_site_control/service_verdict.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using wz::parental_control::web_site_control::BlockPageParameters;
using wz::web_site_control::Category;
using wz::web_site_control::CategoryReason;
using wz::web_site_control::ResponseVerdict;
using wz::web_site_control::VerdictReason;
using namespace wz::tests;

constexpr std::uint32_t BrowserProcess = 1200;
constexpr std::uint32_t ExitedProcess = 1300;
constexpr const char* BrowserImage = "C:\\Program Files\\Browser\\browser.exe";
constexpr auto ProviderFailure = static_cast<oxa::result_t>(0x80010102U);
constexpr const char* Untouched = "untouched";
constexpr const char* Link = "http://wz.local/fp?id=1";

std::string Template()
{
    return "%URLTOREPORT%|%FALSEPOSITIVEWARNURL%|%REASON_INFO%|%TITLE_BACKGROUND%";
}

// The response provider's web site control interface: the blocker's page is a real web site
// control page over the test's template; asking for the verdict's page is a fault.
class FakePages final : public wz::host::HostObject<wz::web_site_control::IResponseServiceProvider>
{
public:
    explicit FakePages(std::function<oxa::objptr_t<wz::web_site_control::IResponseProvider>()> makePage)
        : m_makePage(std::move(makePage))
    {}

    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* /*culture*/, const ResponseVerdict* /*verdict*/,
                              wz::web_site_control::IResponseProvider** /*provider*/) noexcept override
    {
        ++verdictPages;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetBlockerResponse(const wz::helpers::ProcessCulture* culture,
                                     wz::web_site_control::IResponseProvider** provider) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            cultures.push_back(*culture);
            if (oxa::Failed(failure)) {
                return failure;
            }
            *provider = m_makePage().Detach();
            return oxa::result::Ok;
        });
    }

    oxa::result_t failure = oxa::result::Ok;
    int verdictPages = 0;
    std::vector<wz::helpers::ProcessCulture> cultures;

private:
    std::function<oxa::objptr_t<wz::web_site_control::IResponseProvider>()> m_makePage;
};

class WebSiteBlockerAdapter : public PageTest
{
protected:
    WebSiteBlockerAdapter()
    {
        auto processes = std::make_shared<wz::host::ProcessTable>();
        wz::host::ProcessRecord browser;
        browser.processId = BrowserProcess;
        browser.uniqueId = BrowserProcess;
        browser.imageFileName = u"C:\\Program Files\\Browser\\browser.exe";
        processes->push_back(browser);
        wz::host::CultureTable cultures;
        cultures[BrowserImage] = {Arabic, "ar-SA", "ar"};
        m_adapter = wz::parental_control::CreateWebSiteBlockerResponseProvider(
            &m_host.core.locator, oxa::objptr_t<wz::web_site_control::IResponseServiceProvider>(&m_pages),
            wz::helpers::ServiceBundle(wz::host::CreateProcessMonitor(processes),
                                       wz::host::CreateProcessInfoProvider(processes),
                                       wz::host::CreateCultureProvider(cultures)));
    }
    ~WebSiteBlockerAdapter() override
    {
        m_adapter.Reset();
        EXPECT_EQ(m_pages.References(), 0);
    }

    oxa::result_t GetResponse(const BlockPageParameters& request, oxa::string8_t& page)
    {
        return m_adapter->GetResponse(&request, &page);
    }

    FakePages m_pages{[this] {
        return m_host.MakePage<wz::web_site_control::IResponseProvider, wz::web_site_control::http::ResponseProvider>(
            Template());
    }};
    oxa::objptr_t<wz::parental_control::web_site_control::IResponseProvider> m_adapter;
};

BlockPageParameters Request(std::uint32_t processId, const std::vector<Category>& categories)
{
    BlockPageParameters request;
    request.url = "http://prohibited.example.com/";
    request.verdictReason = VerdictReason::Categories;
    for (const Category& category : categories) {
        request.categories.push_back(category);
    }
    request.processId = processId;
    request.falsePositiveLink = Link;
    return request;
}

// Strictly prohibited or not, the web site blocker shows its own page.
TEST_F(WebSiteBlockerAdapter, GivesTheBlockerPageInTheCultureOfTheProcess)
{
    auto request = Request(BrowserProcess, {{CategoryReason::Cloud, News}, {CategoryReason::Cloud, Games}});
    request.isStrictProhibitedResource = 1;

    oxa::string8_t page(Untouched);
    ASSERT_EQ(GetResponse(request, page), oxa::result::Ok);

    EXPECT_EQ(page.view(), "http://prohibited.example.com/|http://wz.local/fp?id=1|"
                           "News ([WSCCategoryReasonCloud]), Games ([WSCCategoryReasonCloud])|#DC9C00"
                           "<!-- ZT-WZ-ResponseTemplate ParentalControlCloud -->");
    ASSERT_EQ(m_pages.cultures.size(), 1U);
    EXPECT_EQ(m_pages.cultures[0].culture, Arabic);
    EXPECT_EQ(m_pages.cultures[0].locale.view(), "ar-SA");
    EXPECT_EQ(m_pages.cultures[0].uiLocale.view(), "ar");
    EXPECT_EQ(m_pages.verdictPages, 0);
}

TEST_F(WebSiteBlockerAdapter, FailuresLeaveThePageAlone)
{
    struct Case
    {
        const char* what;
        BlockPageParameters request;
        oxa::result_t providerFailure;
        oxa::result_t code;
        std::size_t providersAsked;
    };
    for (const Case& testCase : {
             Case{"an exited process", Request(ExitedProcess, {{CategoryReason::Cloud, News}}), oxa::result::Ok,
                  oxa::result::NotFound, 0},
             Case{"no page provider", Request(BrowserProcess, {{CategoryReason::Cloud, News}}), ProviderFailure,
                  ProviderFailure, 1},
             Case{"a page that fails", Request(BrowserProcess, {}), oxa::result::Ok, oxa::result::UnknownException, 1},
         }) {
        SCOPED_TRACE(testCase.what);
        m_pages.cultures.clear();
        m_pages.failure = testCase.providerFailure;
        oxa::string8_t page(Untouched);
        EXPECT_EQ(GetResponse(testCase.request, page), testCase.code);
        EXPECT_EQ(page.view(), Untouched);
        EXPECT_EQ(m_pages.cultures.size(), testCase.providersAsked);
    }
    EXPECT_EQ(m_adapter->GetResponse(nullptr, nullptr), oxa::result::UnknownException);
}

} // namespace
