// The host of the anti-phishing filter and monitor tests: the stand-in pipeline (its message
// factory, custom URLs and TLS filter registrar), drovan, process monitor and culture services over
// one browser process, with fakes of the facade's plain analyzer and session factories, the white
// list, the missed-detect dispatcher factory, the block-page service and the suspicious-domain TLS
// filter, all published, and the host's filter-events sink and approver for monitor sessions.
// Factories under test are registered behind probes that keep each CreateFilter answer, and the
// filters when a test asks for them. At the end it checks that every module object, heap block and
// reference is given back.
#pragma once

#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "facade_desktop/common/http_transformer/http_transformer_factories.h"
#include "filters_fakes.h"
#include "host/core_services.h"
#include "host/drovan.h"
#include "host/host_object.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/http_pipeline.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "internal/helpers/icu/icu_initializer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/browser_process.h"
#include "tests/support/filter_traces.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_phishing/suspicious_domain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests::anti_phishing_filters {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

inline constexpr const char* PhishingUrl = "http://phishing.example.com/login";
inline constexpr const char* CleanUrl = "http://www.example.org/";
inline constexpr const char* RefererUrl = "http://ref.example.com/";
inline constexpr const char* ServerPage = "page";
// 192.0.2.7, first octet most significant.
inline constexpr std::uint32_t ServerAddress = 0xC0000207;
inline constexpr const char* ServerAddressText = "192.0.2.7";
inline constexpr std::uint32_t RequestFilterId = 0x32172D37;
inline constexpr std::uint32_t ResponseFilterId = 0x7152402E;
inline constexpr const char* Marker = "<!-- ZT-WZ-ResponseTemplate AntiPhishing";

inline host::ProcessTable Browsers()
{
    return wz::test::OneBrowser(BrowserPid, BrowserUniqueId, u"C:\\Browser\\browser.exe");
}

// What the fake block pages make of a page, with the marker the filters append.
inline std::string BlockPage(const std::string& url, DetectSource source, const std::string& markerSource)
{
    return "blocked " + url + " source " + std::to_string(Number(source)) + Marker + markerSource + " -->";
}

// Passes each CreateFilter to the factory under test and keeps its answers, and its filters when
// told to; without a factory it leaves every exchange alone.
template <class Factory, class Session>
class AnswerProbe final : public host::HostObject<Factory>
{
public:
    oxa::result_t CreateFilter(Session* session, pipeline::IFilter** filter) noexcept override
    {
        const oxa::result_t answer = factory ? factory->CreateFilter(session, filter) : pipeline::SessionIgnored;
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(answer);
        if (keepFilters && oxa::Succeeded(answer) && *filter != nullptr) {
            m_filters.emplace_back(*filter);
        }
        return answer;
    }

    std::vector<oxa::result_t> Answers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answers;
    }
    oxa::objptr_t<pipeline::IFilter> LastFilter() const
    {
        const std::lock_guard lock(m_mutex);
        return m_filters.empty() ? oxa::objptr_t<pipeline::IFilter>() : m_filters.back();
    }
    void ForgetFilters()
    {
        std::vector<oxa::objptr_t<pipeline::IFilter>> filters;
        const std::lock_guard lock(m_mutex);
        filters.swap(m_filters);
    }

    oxa::objptr_t<Factory> factory;
    bool keepFilters = false;

private:
    mutable std::mutex m_mutex;
    std::vector<oxa::result_t> m_answers;
    std::vector<oxa::objptr_t<pipeline::IFilter>> m_filters;
};

// A process monitor that knows the processes of `known` for its first `knownLookups` lookups
// and none after them: a host whose client went away.
class ForgetfulProcessMonitor final : public host::HostObject<app_ctrl::IProcessMonitor>
{
public:
    ForgetfulProcessMonitor(app_ctrl::IProcessMonitor& known, int knownLookups)
        : m_known(known), m_knownLookups(knownLookups)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetProcessByPID(std::uint32_t processId, app_ctrl::IProcess** process) noexcept override
    {
        if (m_lookups++ >= m_knownLookups) {
            return oxa::result::NotFound;
        }
        return m_known.GetProcessByPID(processId, process);
    }

private:
    app_ctrl::IProcessMonitor& m_known;
    const int m_knownLookups;
    std::atomic<int> m_lookups{0};
};

using RequestProbe = AnswerProbe<pipeline::IRequestFilterFactory, pipeline::IRequestFilterSession>;
using ResponseProbe = AnswerProbe<pipeline::IResponseFilterFactory, pipeline::IResponseFilterSession>;

// A block that the pipeline refuses: the block page in the response's place, or, when no page can
// be made, the controller's block; with the traces the filter leaves of it.
struct RefusedBlockCase
{
    const char* name;
    bool pageFails;
    host::HostCall refusedCall;
    std::vector<std::string> traces;
    friend void PrintTo(const RefusedBlockCase& refused, std::ostream* stream)
    {
        *stream << refused.name;
    }
};

struct Exchange
{
    std::string url = CleanUrl;
    std::string method = "GET";
    std::uint32_t flags = 0;
    std::uint32_t processId = BrowserPid;
    // Empty: the response has no Content-Type.
    std::string contentType = "text/html";
    std::vector<std::string> body = {ServerPage};
};

class FiltersHost : public ::testing::Test
{
protected:
    FiltersHost()
    {
        core.locator.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        core.locator.Publish<app_ctrl::IProcessInfoProvider>(processInfo.Get());
        core.locator.Publish<app_ctrl::ICultureProvider>(cultures.Get());
        core.locator.Publish<anti_phishing_facade::IHttpPlainUrlAnalyzerFactory>(&analyzers);
        core.locator.Publish<anti_phishing_facade::IHttpSessionFactory>(&sessions);
        core.locator.Publish<wz::anti_phishing::ITemporaryWhiteUrls>(&whiteList);
        core.locator.Publish<wz::http::IHttpMissedDetectDispatcherFactory>(&dispatchers);
        core.locator.Publish<wz::anti_phishing::IResponseServiceProvider>(&blockPageService);
        pipeline.PublishIn(core.locator);
        PublishIcu();
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_blocksBefore = core.allocator.LiveBlocks();
    }

    ~FiltersHost() override
    {
        ReleaseAll();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore) << "every module object is gone";
        EXPECT_EQ(core.allocator.LiveBlocks(), m_blocksBefore);
        EXPECT_EQ(drovan.LiveBlocks(), 0U);
        // The locator holds the services published in it until it goes.
        for (const std::int32_t references : {analyzers.References(), sessions.References(), whiteList.References(),
                                              dispatchers.References(), blockPageService.References()}) {
            EXPECT_EQ(references, LocatorReference) << "every reference is given back";
        }
        for (const std::int32_t references :
             {blockPageService.pages.References(), blockPages.References(), sink.References(),
              hostApprover.References(), requestProbe.References(), responseProbe.References()}) {
            EXPECT_EQ(references, 0) << "every reference is given back";
        }
        EXPECT_EQ(tlsFilter.References(), m_tlsPublished ? LocatorReference : 0);
    }

    // Lets go of everything the module holds; a fixture whose own fakes are registered calls it
    // before they go.
    void ReleaseAll()
    {
        requestProbe.ForgetFilters();
        responseProbe.ForgetFilters();
        requestProbe.factory.Reset();
        responseProbe.factory.Reset();
        pipeline.Clear();
        sessions.Forget();
        analyzers.Forget();
        dispatchers.Forget();
    }

    // The pipeline refuses what `refused` says, with HostFailure.
    void RefuseTheBlock(const RefusedBlockCase& refused)
    {
        if (refused.pageFails) {
            blockPages.Fail(HostFailure);
        }
        pipeline.Fail(refused.refusedCall, HostFailure);
    }

    // The suspicious-domain TLS filter, as the host publishes it.
    void PublishTlsFilter()
    {
        core.locator.Publish<traffic_processing::protocollers::ssl::IConnectionFilter>(
            &tlsFilter, wz::anti_phishing::suspicious_domain::SslFilterClassId);
        m_tlsPublished = true;
    }

    // Both sides under one registration behind the probes; the response side's bodies go through
    // the transformers of `transformers`.
    void Register(oxa::objptr_t<pipeline::IRequestFilterFactory> request,
                  oxa::objptr_t<pipeline::IResponseFilterFactory> response,
                  const std::vector<std::uint32_t>& transformers = {})
    {
        requestProbe.factory = std::move(request);
        responseProbe.factory = std::move(response);
        oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
        ASSERT_EQ(pipeline.Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
        const pipeline::FilterDescriptor requestDescriptor{RequestFilterId, 1, 1, {}};
        pipeline::FilterDescriptor responseDescriptor{ResponseFilterId, 2, 1, {}};
        for (const std::uint32_t transformer : transformers) {
            responseDescriptor.transformerClassIds.push_back(transformer);
        }
        const pipeline::SslFilterBinding noTls;
        pipeline::RegistrationCookie cookie;
        ASSERT_EQ(registrar->RegisterFilters(&requestDescriptor, &requestProbe, &responseDescriptor, &responseProbe,
                                             &noTls, &cookie),
                  oxa::result::Ok);
    }

    host::ClientRequest RequestOf(const Exchange& exchange) const
    {
        host::ClientRequest request;
        request.url = exchange.url;
        request.method = exchange.method;
        request.flags = exchange.flags;
        request.processId = exchange.processId;
        request.fields.push_back({"Referer", RefererUrl});
        request.serverAddress.family = wz::http::AddressFamily::Ipv4;
        std::memcpy(request.serverAddress.data, &ServerAddress, sizeof(ServerAddress));
        return request;
    }

    static host::ServerResponse ResponseOf(const Exchange& exchange)
    {
        host::ServerResponse response;
        if (!exchange.contentType.empty()) {
            response.fields.push_back({"Content-Type", exchange.contentType});
        }
        return response;
    }

    host::ExchangeReport Run(const Exchange& exchange = {})
    {
        return pipeline.Run(RequestOf(exchange), {}, ResponseOf(exchange), exchange.body);
    }

    // The texts of the records that contain `part`, each after its level and without its prefix.
    std::vector<std::string> Traces(const std::string& part) const
    {
        return wz::test::UnprefixedTraces(core.tracer, part);
    }
    // The prefixes of the records that contain `part`.
    std::vector<std::string> PrefixesOf(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const host::TraceRecord& record : core.tracer.Records()) {
            const auto tab = record.text.find('\t');
            if (tab != std::string::npos && record.text.find(part) != std::string::npos) {
                found.push_back(record.text.substr(0, tab));
            }
        }
        return found;
    }

public:
    // Published in the locator, so declared before it.
    FakeWhiteList whiteList;
    FakeVerdicts verdicts{whiteList};
    FakePlainAnalyzerFactory analyzers{verdicts};
    FakeHttpSessionFactory sessions{verdicts};
    FakeDispatcherFactory dispatchers;
    FakeBlockPageService blockPageService;
    FakeBlockPages blockPages;
    RecordingEventsSink sink;
    FakeHostApprover hostApprover;
    FakeTlsFilter tlsFilter;
    std::shared_ptr<const host::ProcessTable> processes = std::make_shared<const host::ProcessTable>(Browsers());
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    oxa::objptr_t<app_ctrl::IProcessInfoProvider> processInfo = host::CreateProcessInfoProvider(processes);
    oxa::objptr_t<app_ctrl::ICultureProvider> cultures = host::CreateCultureProvider({});
    host::CoreServices core;
    host::DrovanHost drovan{core.locator};
    // The module's body transformers, as a host makes them.
    host::HttpPipeline pipeline{
        &core.locator, [this](oxa::clsid_t classId) {
            oxa::objptr_t<oxa::IObjectFactory> factory;
            if (oxa::Failed(wz::http_transformer::GetTransformerFactory(&core.locator, classId, factory.Receive()))) {
                factory.Detach();
            }
            return factory;
        }};
    RequestProbe requestProbe;
    ResponseProbe responseProbe;

private:
    // The transformers start ICU through it; the locator holds it until it goes.
    void PublishIcu()
    {
        const auto icu = oxa::CreateInstance<wz::icu::IIcuInitializer, wz::icu::IcuInitializer>(&core.locator);
        core.locator.Publish<wz::icu::IIcuInitializer>(icu.Get());
    }

    static constexpr std::int32_t LocatorReference = 1;

    // The host's own objects and blocks, which stay until the end.
    std::int32_t m_objectsBefore = 0;
    std::size_t m_blocksBefore = 0;
    bool m_tlsPublished = false;
};

} // namespace wz::tests::anti_phishing_filters
