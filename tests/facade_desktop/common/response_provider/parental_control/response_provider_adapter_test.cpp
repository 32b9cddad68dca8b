// The web site blocker's page interface over the response provider: the culture of the client
// process, the page request made from the request, the web site blocker's page whatever the
// verdict, and failures of each step.
#include "../web_site_control/page_test_host.h"
#include "facade_desktop/common/response_provider/parental_control/response_provider_adapter.h"
#include "facade_desktop/common/response_provider/web_site_control/web_site_control_page.h"
#include "host/core_services.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/response_provider.h"
#include "wz/web_site_control/service_verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wz::parental_control::web_site_control::BlockPageParameters;
using wz::web_site_control::Category;
using wz::web_site_control::CategoryReason;
using wz::web_site_control::RecommendedAction;
using wz::web_site_control::ResponseVerdict;
using wz::web_site_control::VerdictReason;
using wz::web_site_control::WebSiteControlResponseRequest;
using namespace wz::tests;

// Drives the blocker's adapter from the caller's request to the finished page: it finds the
// culture of the client process, asks the page service for the blocker's page provider and hands
// that a request of its own. The page service is a fake whose maker can be swapped for the real
// page, a recording page or none, so that each stage can fail alone. The fixture owns the fakes
// and lends them to the adapter by reference count. Its destructor lets the adapter go first and
// then checks that no reference and no heap block is left.
constexpr std::uint32_t BrowserProcess = 1200;
// CultureServices puts no record with this ID into the process table, so a request for it must end
// in "not found".
constexpr std::uint32_t ExitedProcess = 1300;
// The culture table is keyed by this path, while the process record holds the same path in UTF-16.
// The two spellings must stay alike, since the culture is found through the image of the process.
constexpr const char* BrowserImage = "C:\\Program Files\\Browser\\browser.exe";
// The page service and the page fail with different codes, so a test can tell whose failure came
// back.
constexpr auto ProviderFailure = static_cast<oxa::result_t>(0x80010102U);
constexpr auto PageFailure = static_cast<oxa::result_t>(0x8000006AU);
// Put into the output before a call; finding it there afterwards shows that a failed call wrote no
// page.
constexpr const char* Untouched = "untouched";
constexpr const char* Link = "http://wz.local/fp?id=1";
constexpr const char* RecordedPage = "the recording page";

// The bars keep the four values apart, so one comparison of the whole page checks each value and
// its place.
std::string Template()
{
    return "%URLTOREPORT%|%FALSEPOSITIVEWARNURL%|%REASON_INFO%|%TITLE_BACKGROUND%";
}

using PageMaker = std::function<oxa::objptr_t<wz::web_site_control::IResponseProvider>()>;

// The response provider's web site control interface: the blocker's page is what `makePage`
// makes (null: a success without a page provider); asking for the verdict's page is a fault.
class FakePages final : public wz::host::HostObject<wz::web_site_control::IResponseServiceProvider>
{
public:
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* /*culture*/, const ResponseVerdict* /*verdict*/,
                              wz::web_site_control::IResponseProvider** /*provider*/) noexcept override
    {
        // Counting and refusing together make a wrong turn visible twice: the adapter's call
        // fails, and the tests that expect zero see the count.
        ++verdictPages;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetBlockerResponse(const wz::helpers::ProcessCulture* culture,
                                     wz::web_site_control::IResponseProvider** provider) noexcept override
    {
        // The work that can throw, such as growing the vector, runs inside the boundary call,
        // because an exception that left a noexcept method would end the process.
        return oxa::AtBoundarySilently([&] {
            // Recorded before the failure is looked at, so a refused call still counts as one that
            // reached the page service.
            cultures.push_back(*culture);
            // A set failure returns with the output untouched. Otherwise Detach passes the maker's
            // reference on to the caller, and an empty maker gives a null provider together with a
            // success.
            if (oxa::Failed(failure)) {
                return failure;
            }
            *provider = makePage ? makePage().Detach() : nullptr;
            return oxa::result::Ok;
        });
    }

    // Run again for each successful call, so a test can swap it between two calls of the same
    // adapter.
    PageMaker makePage;
    oxa::result_t failure = oxa::result::Ok;
    int verdictPages = 0;
    // One entry for each blocker call, failed ones included. Its size tells how far the adapter
    // got, its content which culture it found.
    std::vector<wz::helpers::ProcessCulture> cultures;
};

// Keeps each page request it is given and answers `answer`. The page interface has no ID of its
// own, so the recording page answers the ID 0 alone; `References` counts the references others
// hold.
class RecordingPage final : public wz::web_site_control::IResponseProvider
{
public:
    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        // Nothing is deleted at zero, because the page is a member of the fixture and not a heap
        // object.
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        // The refusal clears the output first, so the caller does not go on with an old pointer.
        if (iid != 0) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        // The reference is the caller's, and is taken before the pointer is handed out.
        AddRef();
        *out = static_cast<wz::web_site_control::IResponseProvider*>(this);
        return oxa::result::Ok;
    }
    oxa::result_t GetResponse(const WebSiteControlResponseRequest* request, oxa::string8_t* page) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // The request is copied before the answer is looked at, so a failing page keeps it
            // too. The page text is written on success alone.
            received.push_back(*request);
            if (oxa::Succeeded(answer)) {
                *page = RecordedPage;
            }
            return answer;
        });
    }

    std::int32_t References() const noexcept
    {
        return m_references;
    }

    oxa::result_t answer = oxa::result::Ok;
    std::vector<WebSiteControlResponseRequest> received;

private:
    // Starts at zero, with no reference for the owner, so zero again means that everyone else has
    // let go. It is a plain integer, so the page must stay on one thread.
    std::int32_t m_references = 0;
};

// Builds a new set on each call, so a test can take a service out of one without touching the set
// that the fixture's adapter uses. The process monitor and the image service share one process
// table, so both know the same single process.
wz::helpers::ServiceBundle CultureServices()
{
    auto processes = std::make_shared<wz::host::ProcessTable>();
    wz::host::ProcessRecord browser;
    browser.processId = BrowserProcess;
    browser.uniqueId = BrowserProcess;
    browser.imageFileName = u"C:\\Program Files\\Browser\\browser.exe";
    processes->push_back(browser);
    wz::host::CultureTable cultures;
    // The locale and the UI locale differ on purpose: if the adapter mixed them up, the test of
    // the culture would show it.
    cultures[BrowserImage] = {Arabic, "ar-SA", "ar"};
    return wz::helpers::ServiceBundle(wz::host::CreateProcessMonitor(processes),
                                      wz::host::CreateProcessInfoProvider(processes),
                                      wz::host::CreateCultureProvider(cultures));
}

// The adapter has a host of its own, so that its traces stand apart from the page's.
class WebSiteBlockerAdapter : public PageTest
{
protected:
    WebSiteBlockerAdapter()
    {
        // The maker captures the fixture and makes a new real page on m_host for each call. The
        // adapter itself gets its services from m_adapterCore.
        m_pages.makePage = [this] {
            return m_host
                .MakePage<wz::web_site_control::IResponseProvider, wz::web_site_control::http::ResponseProvider>(
                    Template());
        };
        // The adapter holds one reference to m_pages from here until it is reset, which is why the
        // tests find a count of one between calls.
        m_adapter = wz::parental_control::CreateWebSiteBlockerResponseProvider(
            &m_adapterCore.locator, oxa::objptr_t<wz::web_site_control::IResponseServiceProvider>(&m_pages),
            CultureServices());
    }
    ~WebSiteBlockerAdapter() override
    {
        // Must come before the checks: a living adapter still holds its reference to m_pages, and
        // the counts below could not be zero.
        m_adapter.Reset();
        EXPECT_EQ(m_pages.References(), 0);
        EXPECT_EQ(m_recordingPage.References(), 0);
        EXPECT_EQ(m_adapterCore.allocator.LiveBlocks(), 0U);
    }

    oxa::result_t GetResponse(const BlockPageParameters& request, oxa::string8_t& page)
    {
        return m_adapter->GetResponse(&request, &page);
    }

    void UseRecordingPage()
    {
        // The pointer takes a reference to the fixture's own member. It travels through the page
        // service to the adapter, which has to give it back, or the destructor finds the count
        // above zero.
        m_pages.makePage = [this] { return oxa::objptr_t<wz::web_site_control::IResponseProvider>(&m_recordingPage); };
    }

    // Returns copies in the order of tracing, so the last element is the latest error. Records
    // pile up over a test, so callers compare the size with an earlier one.
    std::vector<wz::host::TraceRecord> AdapterErrors() const
    {
        std::vector<wz::host::TraceRecord> errors;
        for (const auto& record : m_adapterCore.tracer.Records()) {
            if (record.level == oxa::trace_level::Error) {
                errors.push_back(record);
            }
        }
        return errors;
    }

    wz::host::CoreServices m_adapterCore;
    FakePages m_pages;
    RecordingPage m_recordingPage;
    // Declared after the host services and the fakes that it uses, so it would also be destroyed
    // before them.
    oxa::objptr_t<wz::parental_control::web_site_control::IResponseProvider> m_adapter;
};

// Fills in the same URL and link for each test and leaves the strictness to the caller. With the
// default reason and no categories it makes the request on which the real page fails.
BlockPageParameters Request(std::uint32_t processId, const std::vector<Category>& categories,
                            VerdictReason reason = VerdictReason::Categories)
{
    BlockPageParameters request;
    request.url = "http://prohibited.example.com/";
    request.verdictReason = reason;
    for (const Category& category : categories) {
        request.categories.push_back(category);
    }
    request.processId = processId;
    request.falsePositiveLink = Link;
    return request;
}

// Pairs of standard types compare by value, so two category lists can be checked whole, with their
// length and order.
std::vector<std::pair<CategoryReason, std::uint32_t>> Pairs(const oxa::types::vector_t<Category>& categories)
{
    std::vector<std::pair<CategoryReason, std::uint32_t>> pairs;
    for (const Category& category : categories) {
        pairs.emplace_back(category.reason, category.id);
    }
    return pairs;
}

// Strictly prohibited or not, the web site blocker shows its own page.
TEST_F(WebSiteBlockerAdapter, GivesTheBlockerPageInTheCultureOfTheProcess)
{
    auto request = Request(BrowserProcess, {{CategoryReason::Cloud, News}, {CategoryReason::Cloud, Games}});
    // Set so that a choice by verdict would be noticed: the blocker's page must be asked for all
    // the same, and verdictPages must stay at zero.
    request.isStrictProhibitedResource = 1;

    oxa::string8_t page(Untouched);
    ASSERT_EQ(GetResponse(request, page), oxa::result::Ok);

    // The parts between the bars are the URL, the link, each category with its reason in brackets,
    // and the colour. The HTML comment at the end is not in the template, so it must have been
    // added after the template's text.
    EXPECT_EQ(page.view(), "http://prohibited.example.com/|http://wz.local/fp?id=1|"
                           "News ([WSCCategoryReasonCloud]), Games ([WSCCategoryReasonCloud])|#DC9C00"
                           "<!-- ZT-WZ-ResponseTemplate ParentalControlCloud -->");
    ASSERT_EQ(m_pages.cultures.size(), 1U);
    // These three values are the table's entry for the browser image, so they prove the whole way
    // from process ID through image path to culture.
    EXPECT_EQ(m_pages.cultures[0].culture, Arabic);
    EXPECT_EQ(m_pages.cultures[0].locale.view(), "ar-SA");
    EXPECT_EQ(m_pages.cultures[0].uiLocale.view(), "ar");
    EXPECT_EQ(m_pages.verdictPages, 0);
}

// The page gets a final Deny with the request's reason, categories and strictness, its URL and its
// link.
TEST_F(WebSiteBlockerAdapter, HandsThePageAFinalDenyMadeFromTheRequest)
{
    UseRecordingPage();
    struct Case
    {
        const char* what;
        BlockPageParameters request;
        // The byte as the caller sets it. The request to the page carries a bool instead, and 2
        // must arrive as true just as 1 does.
        std::uint8_t strict;
        bool strictVerdict;
    };
    // The URL and link hold markup, quotes and something that looks like a template variable. They
    // must reach the page as they are, so the adapter may neither escape nor fill them.
    auto withLink = Request(BrowserProcess, {}, VerdictReason::BlackList);
    withLink.url = "http://example.com/<b>&$FalsePositiveWarn";
    withLink.falsePositiveLink = "http://wz.local/fp?u=\"<x>\"";
    for (const Case& testCase : {
             Case{"categories",
                  Request(BrowserProcess, {{CategoryReason::Database, Weapons}, {CategoryReason::Heuristic, Games}}), 0,
                  false},
             Case{"strictly prohibited", Request(BrowserProcess, {{CategoryReason::Cloud, News}}), 1, true},
             Case{"any set strictness", withLink, 2, true},
         }) {
        SCOPED_TRACE(testCase.what);
        auto request = testCase.request;
        request.isStrictProhibitedResource = testCase.strict;
        // The recording page lives through the whole loop, so it is emptied for the count of one
        // below to hold in each case.
        m_recordingPage.received.clear();

        oxa::string8_t page(Untouched);
        ASSERT_EQ(GetResponse(request, page), oxa::result::Ok);

        EXPECT_EQ(page.view(), RecordedPage);
        // Stops the test here if nothing was recorded, since the next line takes the first
        // element.
        ASSERT_EQ(m_recordingPage.received.size(), 1U);
        const WebSiteControlResponseRequest& received = m_recordingPage.received[0];
        const auto& verdict = received.verdict.serviceVerdict;
        EXPECT_EQ(verdict.recommendedAction, RecommendedAction::Deny);
        EXPECT_EQ(verdict.verdictReason, request.verdictReason);
        EXPECT_EQ(Pairs(verdict.categories), Pairs(request.categories));
        EXPECT_TRUE(verdict.isFinal);
        EXPECT_EQ(received.verdict.isStrictProhibitedResource, testCase.strictVerdict);
        EXPECT_EQ(received.url.view(), request.url.view());
        EXPECT_EQ(received.falsePositiveUrl.view(), request.falsePositiveLink.view());
    }
    EXPECT_EQ(m_pages.verdictPages, 0);
}

// The adapter's own failures are traced through its tracer; a page's failure comes back as it is,
// traced by the page alone.
TEST_F(WebSiteBlockerAdapter, FailuresLeaveThePageAlone)
{
    // Copied before the loop overwrites the maker, so that cases can put the real page back.
    const PageMaker realPage = m_pages.makePage;
    struct Case
    {
        const char* what;
        BlockPageParameters request;
        oxa::result_t providerFailure;
        PageMaker makePage;
        oxa::result_t code;
        // Zero when the culture lookup has already failed, one when the adapter got as far as the
        // page service.
        std::size_t providersAsked;
        // Text that the single new error of the adapter must contain, or null where the adapter
        // must trace nothing.
        const char* adapterTrace;
    };
    // The cases fail one stage later each time: the process lookup, the result of the page
    // service, the missing page behind a success, and the page itself. The last one fails because
    // its reason is the categories and it has none.
    for (const Case& testCase : {
             Case{"an exited process", Request(ExitedProcess, {{CategoryReason::Cloud, News}}), oxa::result::Ok,
                  realPage, oxa::result::NotFound, 0, "0x8000004c"},
             Case{"no page provider", Request(BrowserProcess, {{CategoryReason::Cloud, News}}), ProviderFailure,
                  realPage, ProviderFailure, 1, "0x80010102"},
             Case{"a success without a page provider", Request(BrowserProcess, {{CategoryReason::Cloud, News}}),
                  oxa::result::Ok, nullptr, oxa::result::UnknownException, 1, "CheckFailedException"},
             Case{"a page that fails", Request(BrowserProcess, {}), oxa::result::Ok, realPage,
                  oxa::result::UnknownException, 1, nullptr},
         }) {
        SCOPED_TRACE(testCase.what);
        m_pages.cultures.clear();
        m_pages.failure = testCase.providerFailure;
        m_pages.makePage = testCase.makePage;
        // Taken before the call, because errors of earlier cases are still in the tracer; one more
        // than this is what a traced failure adds.
        const auto adapterErrors = AdapterErrors().size();
        oxa::string8_t page(Untouched);
        EXPECT_EQ(GetResponse(testCase.request, page), testCase.code);
        EXPECT_EQ(page.view(), Untouched);
        EXPECT_EQ(m_pages.cultures.size(), testCase.providersAsked);

        const auto errors = AdapterErrors();
        if (testCase.adapterTrace == nullptr) {
            EXPECT_EQ(errors.size(), adapterErrors);
            continue;
        }
        ASSERT_EQ(errors.size(), adapterErrors + 1);
        EXPECT_THAT(errors.back().text, HasSubstr(testCase.adapterTrace));
    }
    // Only the last of the four cases reaches the real page, so m_host holds a single error
    // although the loop saw four failures.
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 1U) << "the failing page's own";

    // Set again so that the next step does not depend on which case ran last.
    m_pages.failure = oxa::result::Ok;
    UseRecordingPage();
    // A code that the page chose itself must come back unchanged and leave no trace of the
    // adapter's.
    m_recordingPage.answer = PageFailure;
    oxa::string8_t page(Untouched);
    EXPECT_EQ(GetResponse(Request(BrowserProcess, {}), page), PageFailure);
    EXPECT_EQ(page.view(), Untouched);

    EXPECT_EQ(m_adapter->GetResponse(nullptr, nullptr), oxa::result::UnknownException);
    // Three errors come from the loop and one from the call without a request. The two pages that
    // failed added none.
    EXPECT_EQ(AdapterErrors().size(), 4U);
}

TEST_F(WebSiteBlockerAdapter, NeedsEveryService)
{
    struct Case
    {
        const char* what;
        // Takes one service out of a fresh bundle. The case without a page service drops nothing
        // here and uses withPages instead.
        std::function<void(wz::helpers::ServiceBundle&)> drop;
        bool withPages;
    };
    for (const Case& testCase : {
             Case{"no page service", [](wz::helpers::ServiceBundle&) {}, false},
             Case{"no process monitor", [](wz::helpers::ServiceBundle& services) { services.processMonitor.Reset(); },
                  true},
             Case{"no image service", [](wz::helpers::ServiceBundle& services) { services.processInfo.Reset(); }, true},
             Case{"no culture service", [](wz::helpers::ServiceBundle& services) { services.cultureProvider.Reset(); },
                  true},
         }) {
        SCOPED_TRACE(testCase.what);
        // Counted before the attempt, so that anything a refused creation made and did not free
        // shows as a difference.
        const auto objects = oxa::detail::ModuleObjectCount();
        auto services = CultureServices();
        testCase.drop(services);
        // A missing service is reported by an exception and not by an empty pointer, so getting
        // past the call is itself the failure.
        try {
            wz::parental_control::CreateWebSiteBlockerResponseProvider(
                &m_adapterCore.locator,
                testCase.withPages ? oxa::objptr_t<wz::web_site_control::IResponseServiceProvider>(&m_pages)
                                   : oxa::objptr_t<wz::web_site_control::IResponseServiceProvider>(),
                std::move(services));
            ADD_FAILURE() << "made";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::UnknownException);
        }
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
        // The fixture's adapter still holds its one reference. A count of two would mean that the
        // refused creation had kept the one passed to it.
        EXPECT_EQ(m_pages.References(), 1) << "the adapter's alone";
    }
    // No attempt may get as far as asking for a page, whichever service was missing.
    EXPECT_THAT(m_pages.cultures, IsEmpty());
}

} // namespace
