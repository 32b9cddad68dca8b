// The default block-page provider of the filters: the culture it finds and the page service it
// asks, each time.
#include "../filter_parts_test_host.h"
#include "facade_desktop/anti_phishing/http/common/response_provider_service_proxy.h"
#include "host/service_locator.h"
#include "internal/oxa/boundary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::IResponseProvider;
using wz::anti_phishing::ResponseDetectSource;
using wz::anti_phishing::ResponseRequest;
using namespace wz::tests::anti_phishing;

// The page of one locale: "<locale> page: blocked source url link pid".
class FakePages final : public wz::host::HostObject<IResponseProvider>
{
public:
    // Building the text can throw while the method is noexcept, so the work runs inside the
    // boundary helper. On a scripted failure the page is left unwritten.
    oxa::result_t GetResponse(const ResponseRequest* request, oxa::string8_t* page) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            if (oxa::Failed(failure)) {
                // The explicit load gives the lambda a plain result type. Returning the atomic
                // itself would deduce a type that can't be copied.
                return failure.load();
            }
            const std::string text =
                locale + " page: " + std::to_string(request->blocked) + " " +
                std::to_string(static_cast<int>(request->detectSource)) + " " + std::string(request->url.view()) + " " +
                std::string(request->falsePositiveUrl.view()) + " " + std::to_string(request->processId);
            *page = text.c_str();
            return oxa::result::Ok;
        });
    }

    // Written by the page service just before it hands this object out. There is one object for
    // all locales, so it names the culture asked for last.
    std::string locale;
    std::atomic<oxa::result_t> failure = oxa::result::Ok;
};

// The block-page service: hands out the pages of the locale it is asked for.
class FakeBlockPages final : public wz::host::HostObject<wz::anti_phishing::IResponseServiceProvider>
{
public:
    // Stands for the service that turns a culture into a provider. The locale is recorded before
    // the failure check, so refused requests are counted too.
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              IResponseProvider** provider) noexcept override
    {
        locales.Add(std::string(culture->locale.view()));
        // With handsOutNone set and no failure, the answer is Ok while the provider pointer stays
        // unwritten: a success that delivers nothing.
        if (oxa::Failed(failure) || handsOutNone) {
            return failure;
        }
        pages.locale = std::string(culture->locale.view());
        // The caller receives a reference of its own. The fixture's destructor checks that the
        // count is back at 0, so a proxy that kept one would be noticed.
        pages.AddRef();
        *provider = &pages;
        return oxa::result::Ok;
    }

    std::atomic<oxa::result_t> failure = oxa::result::Ok;
    std::atomic<bool> handsOutNone = false;
    wz::host::KeptRecords<std::string> locales;
    FakePages pages;
};

// Runs the proxy over a locator of its own that adds the page service to the host's services. The
// tests script the fakes and then ask through Page.
class ResponseProviderServiceProxy : public FilterPartsHost
{
protected:
    ResponseProviderServiceProxy()
    {
        // This runs after the member initialisers, so m_proxy already exists by now. Creating the
        // proxy therefore can't depend on the page service, which has to be looked up when a page
        // is asked for.
        m_locator.Publish<wz::anti_phishing::IResponseServiceProvider>(&m_blockPages);
    }
    ~ResponseProviderServiceProxy() override
    {
        // The proxy goes first, so that a provider reference it might hold is back before the
        // count is read.
        m_proxy.Reset();
        EXPECT_EQ(m_blockPages.pages.References(), 0);
    }

    // The defaults describe a blocked heuristic detection in the known browser process. Passing
    // another process id changes whose culture is looked up.
    static ResponseRequest Request(std::uint32_t processId = BrowserPid)
    {
        ResponseRequest request;
        request.blocked = 1;
        request.detectSource = ResponseDetectSource::Heuristic;
        request.falsePositiveUrl = "http://wz-link.example.com/abc";
        request.url = PageUrl;
        request.processId = processId;
        return request;
    }

    // The answer and the page.
    std::pair<oxa::result_t, std::string> Page(const ResponseRequest& request)
    {
        oxa::string8_t page;
        const oxa::result_t answer = m_proxy->GetResponse(&request, &page);
        return {answer, std::string(page.view())};
    }

    // Declared before the locator and the proxy, so it is destroyed after both of them.
    FakeBlockPages m_blockPages;
    // The module's block-page service is published beside the host's services.
    wz::host::ServiceLocator m_locator{&m_core.locator};
    // Last of the members, because its initialiser uses m_locator.
    oxa::objptr_t<IResponseProvider> m_proxy = wz::anti_phishing::CreateResponseProviderServiceProxy(&m_locator);
};

TEST_F(ResponseProviderServiceProxy, AsksForThePagesOfTheClientsCultureEachTime)
{
    // The locale comes from the culture that the base fixture gives the browser's image. After it
    // come the blocked flag 1, the source 2, the URL, the link and process 4100.
    const auto expected = std::make_pair(
        oxa::result::Ok,
        std::string("ar-EG page: 1 2 http://phishing.example.com/login http://wz-link.example.com/abc 4100"));
    EXPECT_EQ(Page(Request()), expected);
    EXPECT_EQ(Page(Request()), expected);
    // Two requests leave two locales, so neither the culture's provider nor its page is reused
    // from the first call.
    EXPECT_THAT(m_blockPages.locales.All(), ElementsAre("ar-EG", "ar-EG"));
}

TEST_F(ResponseProviderServiceProxy, AClientThatCannotBeFoundGetsNoPage)
{
    // Process 9999 is not in the process table, so the culture lookup fails first. The empty list
    // of locales below shows that the page service was never reached.
    EXPECT_EQ(Page(Request(StrangerPid)).first, oxa::result::NotFound);
    EXPECT_THAT(m_blockPages.locales.All(), IsEmpty());
    EXPECT_THAT(Traces(oxa::trace_level::Error, "GetProcessByPID failed for pid: 9999"), ::testing::SizeIs(1));
}

// The filter that asked then blocks through the session controller instead.
TEST_F(ResponseProviderServiceProxy, AFailureOfThePagesIsTheAnswer)
{
    // The failures are set from the innermost call outwards and mostly left in place, so each new
    // answer also shows which step comes earlier.
    m_blockPages.pages.failure = HostFailure;
    EXPECT_EQ(Page(Request()).first, HostFailure);

    // The page failure is still set, yet the service's own code is answered, because the service
    // is asked before any page.
    m_blockPages.failure = oxa::result::AccessDenied;
    EXPECT_EQ(Page(Request()).first, oxa::result::AccessDenied);

    m_blockPages.failure = oxa::result::Ok;
    // The service now reports success without a provider. UnknownException rather than HostFailure
    // shows that the page object, which would still fail, was not called.
    m_blockPages.handsOutNone = true;
    EXPECT_EQ(Page(Request()).first, oxa::result::UnknownException);

    // The lookup fails although the proxy was made long before, and its code is passed on. This
    // confirms that the service is looked up on each request.
    m_locator.Fail(wz::anti_phishing::IResponseServiceProvider::Iid, HostFailure);
    EXPECT_EQ(Page(Request()).first, HostFailure);

    oxa::string8_t page;
    const ResponseRequest request = Request();
    // A null request and a null page are both answered with an error code instead of being
    // followed.
    EXPECT_EQ(m_proxy->GetResponse(nullptr, &page), oxa::result::UnknownException);
    EXPECT_EQ(m_proxy->GetResponse(&request, nullptr), oxa::result::UnknownException);
}

TEST_F(ResponseProviderServiceProxy, NeedsTheCultureServices)
{
    // Unlike the page service, these three are needed when the proxy is created, so a missing one
    // throws there instead of failing a later request.
    for (const oxa::iid_t iid :
         {app_ctrl::IProcessMonitor::Iid, app_ctrl::IProcessInfoProvider::Iid, app_ctrl::ICultureProvider::Iid}) {
        // A fresh locator over m_locator fails just one interface per round, so a failure doesn't
        // carry over into the next.
        wz::host::ServiceLocator without(&m_locator);
        without.Fail(iid, HostFailure);
        EXPECT_THROW(wz::anti_phishing::CreateResponseProviderServiceProxy(&without), oxa::GetInterfaceException);
    }
}

TEST_F(ResponseProviderServiceProxy, AnswersItsInterfaceOnly)
{
    oxa::objptr_t<IResponseProvider> queried;
    EXPECT_EQ(m_proxy->QueryInterface(IResponseProvider::Iid, queried.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(queried.Get(), m_proxy.Get());
    oxa::objptr_t<IResponseProvider> other;
    // The proxy uses the page service but doesn't pass for it: asking for that interface is
    // refused.
    EXPECT_EQ(m_proxy->QueryInterface(wz::anti_phishing::IResponseServiceProvider::Iid, other.ReceiveObject()),
              oxa::result::NoInterface);
}

} // namespace
