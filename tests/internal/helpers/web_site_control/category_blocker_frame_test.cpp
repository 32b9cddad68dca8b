// The parts that the category blockers share: the request side that only warms the category
// cache, the allowed session of a white-listed response, the content-blocker factory and the
// late-answer blocker over the browser, the block page of a blocker's culture and the
// registration of a blocker's filters.
#include "category_blocker_fakes.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_pipeline.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/helpers/web_site_control/allowed_session.h"
#include "internal/helpers/web_site_control/category_blocker_registration.h"
#include "internal/helpers/web_site_control/category_page_provider.h"
#include "internal/helpers/web_site_control/cloud_only_url_analyzer.h"
#include "internal/helpers/web_site_control/content_blocker_factory.h"
#include "internal/helpers/web_site_control/missed_detect_blocker.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/ssl.h"
#include "wz/harmful/response_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace wsc = wz::helpers::web_site_control;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace ssl = traffic_processing::protocollers::ssl;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using wz::host::TraceRecord;
using wz::test::category_blockers::BlockCall;
using wz::test::category_blockers::Categorized;
using wz::test::category_blockers::FakeBrowserContentBlocker;
using wz::test::category_blockers::FakeFilterFactoryProvider;
using wz::test::category_blockers::ScriptedCloud;
using wz::test::category_blockers::SideRecordingPipeline;
using wz::url_reputation::AnalyzerMode;
using wz::web_site_control::RecommendedAction;
using wz::web_site_control::Verdict;
using wz::web_site_control::VerdictReason;

constexpr const char* Url = "http://harmful.example.com/page";
constexpr std::uint32_t BrowserPid = 4100;
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);

class FrameTest : public ::testing::Test
{
protected:
    ~FrameTest() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore) << "every module object is gone";
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();

public:
    ScriptedCloud cloud;
    FakeBrowserContentBlocker browser;
    wz::host::CoreServices core;
};

class CloudOnlyAnalyzerTest : public FrameTest
{
protected:
    CloudOnlyAnalyzerTest()
    {
        core.locator.Publish<wz::url_reputation::wcc::ICloudAnalyzerFactory>(&cloud);
    }
};

TEST_F(CloudOnlyAnalyzerTest, AllowsEveryRequestAfterAskingTheCloudWhatNobodyWaitsFor)
{
    auto analyzer = wsc::CreateCloudOnlyUrlAnalyzer(&core.locator);
    EXPECT_THAT(cloud.AnalyzerModes(), ElementsAre(AnalyzerMode::CloudOnly));

    wz::web_site_control::RequestInfo request;
    request.url = Url;
    Verdict verdict;
    ASSERT_EQ(analyzer->Analyze(u"S-1-5-21-7", request, verdict), oxa::result::Ok);

    EXPECT_EQ(verdict.serviceVerdict.recommendedAction, RecommendedAction::Allow);
    EXPECT_EQ(verdict.serviceVerdict.verdictReason, VerdictReason::WhiteList);
    EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    ASSERT_EQ(cloud.Lookups().size(), 1U);
    EXPECT_EQ(cloud.Lookups().front().url, u"http://harmful.example.com/page");
    EXPECT_EQ(cloud.request.References(), 0) << "the request handle is let go at once";
    EXPECT_EQ(cloud.Answer(0, Categorized({114})), oxa::result::Ok) << "the answer only fills the cache";
}

TEST_F(CloudOnlyAnalyzerTest, FailsForAnEmptyUrlAndForAFailingLookup)
{
    auto analyzer = wsc::CreateCloudOnlyUrlAnalyzer(&core.locator);
    Verdict verdict;
    EXPECT_EQ(analyzer->Analyze(u"", {}, verdict), oxa::result::UnknownException);
    EXPECT_THAT(cloud.Lookups(), IsEmpty());

    cloud.lookupFailure = HostFailure;
    wz::web_site_control::RequestInfo request;
    request.url = Url;
    EXPECT_EQ(analyzer->Analyze(u"", request, verdict), HostFailure);
    EXPECT_FALSE(verdict.serviceVerdict.isFinal) << "no verdict is written";
}

TEST_F(CloudOnlyAnalyzerTest, CannotBeMadeWithoutItsCloudAnalyzer)
{
    cloud.analyzerFailure = HostFailure;
    EXPECT_THROW(wsc::CreateCloudOnlyUrlAnalyzer(&core.locator), oxa::CheckResultFailedException);

    wz::host::CoreServices bare;
    EXPECT_THROW(wsc::CreateCloudOnlyUrlAnalyzer(&bare.locator), oxa::GetInterfaceException);
}

TEST_F(FrameTest, TheAllowedSessionAllowsForGoodBeforeAndAfterTheBody)
{
    auto session = wsc::CreateAllowedSession(&core.locator);
    const auto finalAllow = [&] {
        Verdict verdict;
        EXPECT_EQ(session->GetVerdict(verdict), oxa::result::Ok);
        return verdict.serviceVerdict.recommendedAction == RecommendedAction::Allow &&
               verdict.serviceVerdict.verdictReason == VerdictReason::NoReason &&
               verdict.serviceVerdict.categories.empty() && verdict.serviceVerdict.isFinal &&
               verdict.isStrictProhibitedResource == 0;
    };
    EXPECT_TRUE(finalAllow());
    EXPECT_EQ(session->OnContentData(nullptr), oxa::result::Ok);
    EXPECT_TRUE(finalAllow());
    EXPECT_EQ(session->OnContentEnd(), oxa::result::Ok);
    EXPECT_TRUE(finalAllow());

    oxa::objptr_t<oxa::IObject> asked;
    EXPECT_EQ(session->QueryInterface(0, asked.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(
        session->QueryInterface(wz::web_site_control::IWebSiteControlFacadeSessionFactory::Iid, asked.ReceiveObject()),
        oxa::result::NoInterface);
}

TEST_F(FrameTest, TheContentBlockerFactoryHandsOnToThePageAndImageFactories)
{
    core.locator.Publish<browser_integration::content_blocker::IBrowserContentBlocker>(&browser);
    auto factory = wsc::CreateContentBlockerFactory(&core.locator);

    oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> page;
    oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> image;
    EXPECT_EQ(factory->CreateContentBlocker(Url, BrowserPid, page.Receive()), oxa::result::Ok);
    EXPECT_EQ(factory->CreateImageContentBlocker("http://harmful.example.com/a.png", 7, image.Receive()),
              oxa::result::Ok);

    EXPECT_THAT(browser.Made(),
                ElementsAre(BlockCall{Url, BrowserPid, false}, BlockCall{"http://harmful.example.com/a.png", 7, true}));
}

TEST_F(FrameTest, TheContentBlockerFactoryNeedsTheBrowserAndBothItsFactories)
{
    EXPECT_THROW(wsc::CreateContentBlockerFactory(&core.locator), oxa::GetInterfaceException);

    core.locator.Publish<browser_integration::content_blocker::IBrowserContentBlocker>(&browser);
    browser.imageFactoryFailure = HostFailure;
    try {
        wsc::CreateContentBlockerFactory(&core.locator);
        ADD_FAILURE() << "made without the image factory";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), HostFailure);
    }
}

TEST_F(FrameTest, TheMissedDetectBlockerAsksTheBrowserAndTracesItsLaterAnswer)
{
    wz::web_site_control::ResponseInfo response;
    response.url = Url;
    response.processId = BrowserPid;
    EXPECT_THROW(wsc::CreateMissedDetectBlocker(&core.locator, response), oxa::CheckFailedException);

    response.contentBlocker = browser.BlockerFor(Url, BrowserPid);
    auto handler = wsc::CreateMissedDetectBlocker(&core.locator, response);
    response.contentBlocker.Reset();
    browser.status = 5;
    EXPECT_EQ(handler->Handle(), oxa::result::Ok);
    browser.failure = HostFailure;
    EXPECT_EQ(handler->Handle(), HostFailure);

    EXPECT_THAT(browser.Blocks(), ElementsAre(BlockCall{Url, BrowserPid, false}, BlockCall{Url, BrowserPid, false}));
    EXPECT_THAT(core.tracer.Records(),
                ElementsAre(TraceRecord{700, "WebSiteControlMissedDetectBlocker for url = "
                                             "http://harmful.example.com/page created"},
                            TraceRecord{700, "MissedDetectBlocker::OnBlockResults, url = "
                                             "http://harmful.example.com/page, block result = 5"}));
}

// The harmful page service: a provider per culture, which writes the culture and the URL.
class FakePageService final : public wz::host::HostObject<wz::harmful::IResponseServiceProvider>
{
public:
    class Provider final : public wz::host::HostObject<wz::harmful::IResponseProvider>
    {
    public:
        oxa::result_t GetResponse(const wz::parental_control::web_site_control::BlockPageParameters* request,
                                  oxa::string8_t* page) noexcept override
        {
            *page =
                oxa::string8_t((locale + " page of " + std::string(request->url.data(), request->url.size())).c_str());
            return answer;
        }
        std::string locale;
        oxa::result_t answer = oxa::result::Ok;
    };

    ~FakePageService()
    {
        provider.WaitUntilUnreferenced();
    }

    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              wz::harmful::IResponseProvider** out) noexcept override
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        provider.locale = std::string(culture->locale.data(), culture->locale.size());
        *out = oxa::objptr_t<wz::harmful::IResponseProvider>(&provider).Detach();
        return oxa::result::Ok;
    }

    Provider provider;
    oxa::result_t failure = oxa::result::Ok;
};

TEST_F(FrameTest, ThePageProviderAsksThePageServiceOfTheClientsCulture)
{
    FakePageService pages;
    const auto processes = std::make_shared<const wz::host::ProcessTable>(
        wz::host::ProcessTable{{BrowserPid, 77, u"C:\\browser\\browser.exe", 0, {}, 0, {}, {}, {}, {}}});
    wz::helpers::ServiceBundle bundle(
        wz::host::CreateProcessMonitor(processes), wz::host::CreateProcessInfoProvider(processes),
        wz::host::CreateCultureProvider({{"C:\\browser\\browser.exe", {3, "ja-JP", "ja"}}}));
    auto provider = wsc::CreateCategoryPageProvider(
        &core.locator, oxa::objptr_t<wz::harmful::IResponseServiceProvider>(&pages), bundle);

    wz::parental_control::web_site_control::BlockPageParameters request;
    request.url = Url;
    request.processId = BrowserPid;
    oxa::string8_t page;
    ASSERT_EQ(provider->GetResponse(&request, &page), oxa::result::Ok);
    EXPECT_STREQ(page.c_str(), "ja-JP page of http://harmful.example.com/page");

    pages.provider.answer = HostFailure;
    EXPECT_EQ(provider->GetResponse(&request, &page), HostFailure) << "the provider's answer is the page's";
    pages.failure = HostFailure;
    EXPECT_EQ(provider->GetResponse(&request, &page), HostFailure);
    request.processId = 1;
    EXPECT_LT(provider->GetResponse(&request, &page), 0) << "a process the host does not know has no culture";
}

// A blocker's filters: the factories that the provider made from the blocker's parts, one side
// at a time, with the blocker's TLS filter bound to both.
class RegistrationTest : public FrameTest
{
protected:
    RegistrationTest()
    {
        served.Publish<wz::web_site_control::IFilterFactoryProvider>(&provider);
        filters.options = {0, 1};
        filters.requestDescriptor = {0x51F74BB3, 0, 10, {}};
        filters.responseDescriptor = {0x323B25B3, 2, 10, {}};
        filters.tlsBinding = {oxa::objptr_t<ssl::IConnectionFilterFactory>(&tls), 0x5F7B7F27, 10, false};
    }
    ~RegistrationTest() override
    {
        filters.tlsBinding.factory.Reset();
        provider.Forget();
    }

    // Answers decode for every connection.
    class DecodingTls final : public wz::host::HostObject<ssl::IConnectionFilterFactory>
    {
    public:
        class Filter final : public wz::host::HostObject<ssl::IConnectionFilter>
        {
        public:
            oxa::result_t OnClientHello(ssl::ISslConnection* /*connection*/, const char* /*serverName*/,
                                        std::uint32_t* action) noexcept override
            {
                ++hellos;
                *action = static_cast<std::uint32_t>(ssl::FilterAction::Decode);
                return oxa::result::Ok;
            }
            oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                              std::uint32_t* /*action*/) noexcept override
            {
                return oxa::result::NotImplemented;
            }
            int hellos = 0;
        };

        oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** out) noexcept override
        {
            *out = oxa::objptr_t<ssl::IConnectionFilter>(&filter).Detach();
            return oxa::result::Ok;
        }
        Filter filter;
    };

public:
    DecodingTls tls;
    FakeFilterFactoryProvider provider;
    SideRecordingPipeline recording;
    wsc::BlockerFilters filters;
    // Holds the fakes above, so it goes before them.
    wz::host::ServiceLocator served{&core.locator};
};

TEST_F(RegistrationTest, RegistersTheRequestSideThenTheResponseSideAndRemovesThemTheOtherWayRound)
{
    served.Publish<pipeline::IHttpPipelineService>(&recording);
    std::optional<wsc::CategoryBlockerRegistration> registration;
    registration.emplace(&served, filters);

    if (!provider.requests || !provider.responses) {
        FAIL() << "the provider made no filter factories";
    }
    EXPECT_EQ(provider.requests->options.skipTrustedUrl, 0);
    EXPECT_EQ(provider.responses->options.useContentBlocker, 1);
    const auto& calls = recording.registrar.calls;
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].call, "request");
    EXPECT_EQ(calls[0].descriptor.filterId, 0x51F74BB3U);
    EXPECT_EQ(calls[0].descriptor.mode, 0U);
    EXPECT_EQ(calls[1].call, "response");
    EXPECT_EQ(calls[1].descriptor.filterId, 0x323B25B3U);
    EXPECT_EQ(calls[1].descriptor.mode, 2U);
    for (const auto& call : calls) {
        EXPECT_EQ(call.descriptor.order, 10U);
        EXPECT_THAT(call.descriptor.transformerClassIds, IsEmpty());
        EXPECT_TRUE(call.tlsPresent) << "the binding is always present";
        EXPECT_TRUE(call.tlsFactory);
        EXPECT_EQ(call.tlsFilterId, 0x5F7B7F27U);
        EXPECT_EQ(call.tlsValue, 10U);
    }

    registration.reset();
    ASSERT_EQ(calls.size(), 4U);
    EXPECT_EQ(calls[2].call, "-response 2");
    EXPECT_EQ(calls[3].call, "-request 1");
}

TEST_F(RegistrationTest, ARefusedSideLeavesNothingRegistered)
{
    served.Publish<pipeline::IHttpPipelineService>(&recording);
    recording.registrar.responseFailure = HostFailure;
    EXPECT_THROW(wsc::CategoryBlockerRegistration(&served, filters), oxa::CheckResultFailedException);
    EXPECT_THAT(recording.registrar.calls,
                ElementsAre(Field(&wz::test::category_blockers::SideRegistration::call, "request"),
                            Field(&wz::test::category_blockers::SideRegistration::call, "-request 1")));

    recording.registrar.calls.clear();
    provider.responseFailure = HostFailure;
    EXPECT_THROW(wsc::CategoryBlockerRegistration(&served, filters), oxa::CheckResultFailedException);
    EXPECT_THAT(recording.registrar.calls, IsEmpty());
}

TEST_F(RegistrationTest, TheHostsPipelineRunsBothSidesAndTheTlsFilterOncePerConnection)
{
    wz::host::HttpPipeline host(&core.locator, {});
    // Lets go of the pipeline's services before the pipeline goes.
    wz::host::ServiceLocator locator(&served);
    host.PublishIn(locator);
    {
        wsc::CategoryBlockerRegistration registration(&locator, filters);
        EXPECT_EQ(host.RegistrationCount(), 2U);

        wz::host::ClientRequest request;
        request.url = "https://harmful.example.com/";
        request.processId = BrowserPid;
        request.tls = wz::host::TlsRequest{"harmful.example.com", "harmful.example.com"};
        const auto report = host.Run(request, {}, {}, {"page"});

        EXPECT_EQ(report.tls, wz::host::TlsDecision::Decode);
        EXPECT_EQ(tls.filter.hellos, 1);
        EXPECT_EQ(provider.requestFactory.asked, 1);
        EXPECT_EQ(provider.responseFactory.asked, 1);
        EXPECT_TRUE(report.client.complete);
    }
    EXPECT_EQ(host.RegistrationCount(), 0U);
    host.Clear();
}

TEST_F(FrameTest, TheUrlFilterRegistryComesFromTheCustomUrlProcessor)
{
    EXPECT_THROW(wsc::GetUrlFilterRegistry(&core.locator), oxa::GetInterfaceException);

    wz::host::HttpPipeline host(&core.locator, {});
    wz::host::ServiceLocator locator(&core.locator);
    host.PublishIn(locator);
    EXPECT_TRUE(wsc::GetUrlFilterRegistry(&locator));
    host.Clear();
}

} // namespace
