#include "facade_desktop/web_site_blocker/web_site_blocker_facade_provider.h"
#include "host/environment.h"
#include "host/host_object.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "site_blocker_test_host.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/web_site_control/filter_factory_provider.h"
#include "wz/web_site_control/response_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;
namespace wsc = wz::web_site_control;
namespace wsb = wz::web_site_blocker;

enum class Side : std::uint8_t
{
    Request,
    Response,
};

struct PipelineCall
{
    bool registers = true;
    Side side = Side::Request;
    std::uint32_t cookie = 0;
    // For a registration: its descriptor's words.
    std::uint32_t filterId = 0;
    std::uint32_t mode = 0;
    std::uint32_t order = 0;
    std::size_t transformers = 0;

    friend bool operator==(const PipelineCall&, const PipelineCall&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const PipelineCall& call)
    {
        return stream << (call.registers ? "register " : "unregister ")
                      << (call.side == Side::Request ? "request" : "response") << " cookie " << call.cookie << " id "
                      << std::hex << call.filterId << std::dec << " " << call.mode << " " << call.order << " "
                      << call.transformers;
    }
};

// The older pipeline: records each call, and the number of trace records standing when a
// registration was removed.
class RecordingPipelineV1 final : public wz::host::HostObject<pipeline::IHttpPipelineServiceV1>
{
public:
    RecordingPipelineV1() : m_registrar(*this)
    {}

    oxa::result_t GetRegistrar(pipeline::IHttpFilterRegistrarV1** registrar) noexcept override
    {
        m_registrar.AddRef();
        *registrar = &m_registrar;
        return oxa::result::Ok;
    }

    std::int32_t RegistrarReferences() const noexcept
    {
        return m_registrar.References();
    }

    std::vector<PipelineCall> calls;
    std::vector<std::size_t> tracesAtRemoval;
    oxa::result_t responseAnswer = oxa::result::Ok;

private:
    class Registrar final : public wz::host::HostObject<pipeline::IHttpFilterRegistrarV1>
    {
    public:
        explicit Registrar(RecordingPipelineV1& owner) : m_owner(owner)
        {}
        oxa::result_t RegisterRequestFilter(const pipeline::FilterDescriptor* descriptor,
                                            pipeline::IRequestFilterFactory* /*factory*/,
                                            pipeline::RegistrationCookie* cookie) noexcept override
        {
            return Register(Side::Request, *descriptor, oxa::result::Ok, *cookie);
        }
        oxa::result_t UnregisterRequestFilter(pipeline::RegistrationCookie cookie) noexcept override
        {
            return Unregister(Side::Request, cookie);
        }
        oxa::result_t RegisterResponseFilter(const pipeline::FilterDescriptor* descriptor,
                                             pipeline::IResponseFilterFactory* /*factory*/,
                                             pipeline::RegistrationCookie* cookie) noexcept override
        {
            return Register(Side::Response, *descriptor, m_owner.responseAnswer, *cookie);
        }
        oxa::result_t UnregisterResponseFilter(pipeline::RegistrationCookie cookie) noexcept override
        {
            return Unregister(Side::Response, cookie);
        }

    private:
        oxa::result_t Register(Side side, const pipeline::FilterDescriptor& descriptor, oxa::result_t answer,
                               pipeline::RegistrationCookie& cookie)
        {
            if (oxa::Failed(answer)) {
                return answer;
            }
            cookie = {++m_cookies, 0};
            m_owner.calls.push_back({true, side, m_cookies, descriptor.filterId, descriptor.mode, descriptor.order,
                                     descriptor.transformerClassIds.size()});
            return oxa::result::Ok;
        }
        oxa::result_t Unregister(Side side, pipeline::RegistrationCookie cookie)
        {
            m_owner.calls.push_back({false, side, cookie.low});
            m_owner.tracesAtRemoval.push_back(m_owner.tracer->Records().size());
            return oxa::result::Ok;
        }

        RecordingPipelineV1& m_owner;
        std::uint32_t m_cookies = 0;
    };

    Registrar m_registrar;

public:
    // Where the records are counted.
    const wz::host::Tracer* tracer = nullptr;
};

struct RequestFactory final : wz::host::HostObject<pipeline::IRequestFilterFactory>
{
    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* /*session*/,
                               pipeline::IFilter** /*filter*/) noexcept override
    {
        return pipeline::SessionIgnored;
    }
};

struct ResponseFactory final : wz::host::HostObject<pipeline::IResponseFilterFactory>
{
    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* /*session*/,
                               pipeline::IFilter** /*filter*/) noexcept override
    {
        return pipeline::SessionIgnored;
    }
};

// What the blocker was given for its filters.
struct FilterRequest
{
    wsc::FilterOptions options;
    bool feedback = false;
    bool responseProvider = false;
    custom_url_processor::IUrlFilterRegistry* registry = nullptr;
    bool sessionFilterHost = false;
    bool contentBlockerFactory = false;
    bool producer = false;
};

class RecordingFilterProvider final : public wz::host::HostObject<wsc::IFilterFactoryProvider>
{
public:
    oxa::result_t CreateRequestFilterFactory(const wsc::FilterOptions* options, const wsc::FilterServices* services,
                                             wsc::IWebSiteControlUrlAnalyzer* analyzer,
                                             pipeline::IRequestFilterFactory** factory) noexcept override
    {
        requests.push_back(Record(*options, *services, analyzer != nullptr));
        requestFactory.AddRef();
        *factory = &requestFactory;
        return oxa::result::Ok;
    }
    oxa::result_t CreateResponseFilterFactory(const wsc::FilterOptions* options, const wsc::FilterServices* services,
                                              wsc::IWebSiteControlFacadeSessionFactory* sessions,
                                              pipeline::IResponseFilterFactory** factory) noexcept override
    {
        responses.push_back(Record(*options, *services, sessions != nullptr));
        if (oxa::Failed(responseAnswer)) {
            return responseAnswer;
        }
        responseFactory.AddRef();
        *factory = &responseFactory;
        return oxa::result::Ok;
    }

    std::vector<FilterRequest> requests;
    std::vector<FilterRequest> responses;
    oxa::result_t responseAnswer = oxa::result::Ok;
    RequestFactory requestFactory;
    ResponseFactory responseFactory;

private:
    static FilterRequest Record(const wsc::FilterOptions& options, const wsc::FilterServices& services, bool producer)
    {
        return {options,
                static_cast<bool>(services.verdictFeedback),
                static_cast<bool>(services.responseProvider),
                services.urlFilterRegistry.Get(),
                static_cast<bool>(services.sessionFilterHost),
                static_cast<bool>(services.contentBlockerFactory),
                producer};
    }
};

struct UrlFilterRegistry final : wz::host::HostObject<custom_url_processor::IUrlFilterRegistry>
{
    oxa::result_t RegisterUrlFilter(const oxa::string8_t& /*url*/, custom_url_processor::IUrlFilter* /*filter*/,
                                    oxa::string8_t* /*link*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RegisterFilter(custom_url_processor::IUrlFilter* /*filter*/,
                                 oxa::string8_t* /*link*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

struct CustomUrlProcessor final : wz::host::HostObject<custom_url_processor::ICustomUrlProcessor>
{
    oxa::result_t GetRegistry(custom_url_processor::IUrlFilterRegistry** out) noexcept override
    {
        registry.AddRef();
        *out = &registry;
        return oxa::result::Ok;
    }
    UrlFilterRegistry registry;
};

// The blocker's page is not asked for here.
struct BlockPages final : wz::host::HostObject<wsc::IResponseServiceProvider>
{
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* /*culture*/, const wsc::ResponseVerdict* /*verdict*/,
                              wsc::IResponseProvider** /*provider*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetBlockerResponse(const wz::helpers::ProcessCulture* /*culture*/,
                                     wsc::IResponseProvider** /*provider*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

PipelineCall Registered(Side side, std::uint32_t cookie)
{
    return side == Side::Request ? PipelineCall{true, side, cookie, 0x61F1B566, 1, 9, 0}
                                 : PipelineCall{true, side, cookie, 0xC4B20516, 2, 9, 0};
}

PipelineCall Removed(Side side, std::uint32_t cookie)
{
    return {false, side, cookie};
}

class WebSiteBlockerFacadeTest : public ::testing::Test
{
protected:
    WebSiteBlockerFacadeTest()
        : m_processes(std::make_shared<wz::host::ProcessTable>()),
          m_monitor(wz::host::CreateProcessMonitor(m_processes)),
          m_processInfo(wz::host::CreateProcessInfoProvider(m_processes)),
          m_cultures(wz::host::CreateCultureProvider({}))
    {
        m_pipeline.tracer = &m_host.core.tracer;
        auto& locator = m_host.core.locator;
        locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
        locator.Publish<app_ctrl::IProcessInfoProvider>(m_processInfo.Get());
        locator.Publish<app_ctrl::ICultureProvider>(m_cultures.Get());
        locator.Publish<pipeline::IHttpPipelineServiceV1>(&m_pipeline);
        locator.Publish<custom_url_processor::ICustomUrlProcessor>(&m_customUrls);
        locator.Publish<wsc::IResponseServiceProvider>(&m_pages);
    }

    // The host's environment names the product's localization and region.
    void Start(const std::u16string& localization, const std::u16string& region,
               oxa::clsid_t providerQualifier = wsc::FilterFactoryProviderClassId)
    {
        wz::host::EnvironmentTable table;
        if (!localization.empty()) {
            table[u"Localization"] = localization;
        }
        if (!region.empty()) {
            table[u"ProductRegion"] = region;
        }
        m_environment = wz::host::CreateEnvironment(table);
        m_host.core.locator.Publish<app_core::IEnvironment>(m_environment.Get());
        m_host.core.locator.Publish<wsc::IFilterFactoryProvider>(&m_filters, providerQualifier);
        m_provider = oxa::CreateInstance<wsb::IWebSiteBlockerFacadeProvider, wsb::WebSiteBlockerFacadeProvider>(
            &m_host.core.locator);
    }

    oxa::result_t CreateFacade(oxa::objptr_t<wsb::IWebSiteBlockerFacade>& facade)
    {
        const wsb::WebSiteBlockerFacadeSettings settings{&m_host.events};
        return m_provider->CreateFacade(&settings, facade.Receive());
    }

    std::size_t TraceIndex(std::uint32_t level, const std::string& text) const
    {
        const auto records = m_host.core.tracer.Records();
        for (std::size_t index = 0; index < records.size(); ++index) {
            if (records[index].level == level && records[index].text == text) {
                return index;
            }
        }
        return records.size();
    }

    // Declared before the locator that holds them.
    std::shared_ptr<wz::host::ProcessTable> m_processes;
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor;
    oxa::objptr_t<app_ctrl::IProcessInfoProvider> m_processInfo;
    oxa::objptr_t<app_ctrl::ICultureProvider> m_cultures;
    oxa::objptr_t<app_core::IEnvironment> m_environment;
    CustomUrlProcessor m_customUrls;
    BlockPages m_pages;
    RecordingFilterProvider m_filters;
    RecordingPipelineV1 m_pipeline;
    wz::test::SiteBlockerServices m_host;
    oxa::objptr_t<wsb::IWebSiteBlockerFacadeProvider> m_provider;
};

struct LocaleCase
{
    std::u16string localization;
    std::u16string region;
    bool blocks;

    friend void PrintTo(const LocaleCase& locale, std::ostream* stream)
    {
        *stream << ::testing::PrintToString(locale.localization) << " " << ::testing::PrintToString(locale.region);
    }
};

class ProductLocale : public WebSiteBlockerFacadeTest, public ::testing::WithParamInterface<LocaleCase>
{};

TEST_P(ProductLocale, DecidesWhetherTheBlockerRegisters)
{
    const auto& [localization, region, blocks] = GetParam();
    Start(localization, region);
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;
    ASSERT_EQ(CreateFacade(facade), oxa::result::Ok);
    ASSERT_TRUE(facade);

    const auto info = m_host.Traces(oxa::trace_level::Info);
    if (blocks) {
        EXPECT_EQ(m_pipeline.calls, (std::vector{Registered(Side::Request, 1), Registered(Side::Response, 2)}));
        EXPECT_THAT(info, Contains("Prohibited categories list size: 1"));
        EXPECT_THAT(info, Contains(" Web site control filters is registered"));
    } else {
        EXPECT_THAT(m_pipeline.calls, IsEmpty());
        EXPECT_THAT(m_filters.requests, IsEmpty());
        EXPECT_THAT(m_host.cloud.Modes(), IsEmpty());
        EXPECT_THAT(info, Contains("Prohibited categories list is empty"));
    }
    facade.Reset();
    EXPECT_EQ(m_pipeline.calls.size(), blocks ? 4U : 0U);
}

// "ja" and "jp" are found anywhere in the text, in any case; the region counts only when the
// localization does not.
INSTANTIATE_TEST_SUITE_P(Table, ProductLocale,
                         ::testing::Values(LocaleCase{u"JA", u"", true}, LocaleCase{u"ja-JP", u"us", true},
                                           LocaleCase{u"ninja", u"us", true}, LocaleCase{u"en", u"JP", true},
                                           LocaleCase{u"en", u"sjpx", true}, LocaleCase{u"en", u"us", false},
                                           LocaleCase{u"", u"", false}, LocaleCase{u"jp", u"ja", false}));

TEST_F(WebSiteBlockerFacadeTest, HandsTheFiltersTheBlockerAndItsServices)
{
    Start(u"ja", u"");
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;
    ASSERT_EQ(CreateFacade(facade), oxa::result::Ok);

    ASSERT_EQ(m_filters.requests.size(), 1U);
    ASSERT_EQ(m_filters.responses.size(), 1U);
    for (const auto& request : {m_filters.requests[0], m_filters.responses[0]}) {
        EXPECT_EQ(request.options.skipTrustedUrl, 1);
        EXPECT_EQ(request.options.useContentBlocker, 0);
        EXPECT_TRUE(request.feedback);
        EXPECT_TRUE(request.responseProvider);
        EXPECT_EQ(request.registry, &m_customUrls.registry);
        EXPECT_FALSE(request.sessionFilterHost);
        EXPECT_FALSE(request.contentBlockerFactory);
        EXPECT_TRUE(request.producer);
    }
    EXPECT_EQ(m_host.cloud.Modes(),
              (std::vector{wz::url_reputation::AnalyzerMode::CacheOnly, wz::url_reputation::AnalyzerMode::CloudOnly}));
}

TEST_F(WebSiteBlockerFacadeTest, ReleasingRemovesBothFiltersBeforeItSaysSo)
{
    Start(u"ja", u"");
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;
    ASSERT_EQ(CreateFacade(facade), oxa::result::Ok);
    facade.Reset();

    EXPECT_EQ(m_pipeline.calls, (std::vector{Registered(Side::Request, 1), Registered(Side::Response, 2),
                                             Removed(Side::Request, 1), Removed(Side::Response, 2)}));
    const std::size_t traced = TraceIndex(oxa::trace_level::Info, " Web site control filters is unregistered");
    ASSERT_LT(traced, m_host.core.tracer.Records().size());
    for (const std::size_t standing : m_pipeline.tracesAtRemoval) {
        EXPECT_LE(standing, traced);
    }
    // Only the locator's reference is left.
    EXPECT_EQ(m_pipeline.References(), 1);
    EXPECT_EQ(m_pipeline.RegistrarReferences(), 0);
}

TEST_F(WebSiteBlockerFacadeTest, ARefusedResponseRegistrationLeavesNoRequestRegistration)
{
    Start(u"ja", u"");
    m_pipeline.responseAnswer = oxa::result::AccessDenied;
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;

    EXPECT_EQ(CreateFacade(facade), oxa::result::AccessDenied);

    EXPECT_FALSE(facade);
    EXPECT_EQ(m_pipeline.calls, (std::vector{Registered(Side::Request, 1), Removed(Side::Request, 1)}));
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info), Not(Contains(" Web site control filters is unregistered")));
    EXPECT_FALSE(m_host.Traces(oxa::trace_level::Error).empty());
    EXPECT_EQ(m_pipeline.References(), 1);
    EXPECT_EQ(m_pipeline.RegistrarReferences(), 0);
}

TEST_F(WebSiteBlockerFacadeTest, ARefusedFilterFactoryRegistersNothing)
{
    Start(u"ja", u"");
    m_filters.responseAnswer = oxa::result::NotImplemented;
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;

    EXPECT_EQ(CreateFacade(facade), oxa::result::NotImplemented);
    EXPECT_FALSE(facade);
    EXPECT_THAT(m_pipeline.calls, IsEmpty());
}

// The blocker asks for the provider of the web site control filters by its class.
TEST_F(WebSiteBlockerFacadeTest, AnotherFilterFactoryProviderIsNotTaken)
{
    Start(u"ja", u"", 0x12345678);
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;

    EXPECT_EQ(CreateFacade(facade), oxa::result::NotFound);
    EXPECT_THAT(m_filters.requests, IsEmpty());
    EXPECT_THAT(m_pipeline.calls, IsEmpty());
}

TEST_F(WebSiteBlockerFacadeTest, AFacadeNeedsAnEventsSink)
{
    Start(u"ja", u"");
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;
    const wsb::WebSiteBlockerFacadeSettings settings{nullptr};

    EXPECT_EQ(m_provider->CreateFacade(&settings, facade.Receive()), oxa::result::UnknownException);
    EXPECT_EQ(m_provider->CreateFacade(nullptr, facade.Receive()), oxa::result::UnknownException);
    EXPECT_FALSE(facade);
    EXPECT_THAT(m_pipeline.calls, IsEmpty());
}

TEST_F(WebSiteBlockerFacadeTest, AnswersItsOwnInterfacesOnly)
{
    Start(u"ja", u"");
    oxa::objptr_t<wsb::IWebSiteBlockerFacade> facade;
    ASSERT_EQ(CreateFacade(facade), oxa::result::Ok);

    for (const auto& [object, iid] : {std::pair<oxa::IObject*, oxa::iid_t>{m_provider.Get(), 0x858B5ED5},
                                      std::pair<oxa::IObject*, oxa::iid_t>{facade.Get(), 0xC70F6C5B}}) {
        for (const oxa::iid_t asked : {oxa::iid_t{0}, iid}) {
            oxa::objptr_t<oxa::IObject> answered;
            EXPECT_EQ(object->QueryInterface(asked, answered.ReceiveObject()), oxa::result::Ok);
        }
        void* other = &m_pages;
        EXPECT_EQ(object->QueryInterface(0x4A950CC2, &other), oxa::result::NoInterface);
        EXPECT_EQ(other, nullptr);
    }
}

} // namespace
