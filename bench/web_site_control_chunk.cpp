#include "bench/web_site_control_chunk.h"

#include "bench/bench_cases.h"
#include "host/host_object.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/harmful/monitor.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <cstdint>
#include <string>
#include <utility>

namespace wz::bench {

namespace {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace wsc = wz::web_site_control;

// In the host's DNS table; its cloud gives it category 114, but holds the answer back.
constexpr const char* HarmfulUrl = "http://harmful.example.com/";
constexpr std::uint32_t TracingOff = 0;
// Both settings on, as the host starts the monitor.
constexpr harmful::Settings MonitorSettings{1, 1};

// Hands the pipeline each response filter that the provider's factory makes, and keeps the last.
class FilterKeeper final : public host::HostObject<pipeline::IResponseFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        const oxa::result_t answer = factory->CreateFilter(session, filter);
        if (answer == pipeline::FilterCreated && filter != nullptr && *filter != nullptr) {
            kept = oxa::objptr_t<pipeline::IFilter>(*filter);
            ++made;
        }
        return answer;
    }

    oxa::objptr_t<pipeline::IResponseFilterFactory> factory;
    oxa::objptr_t<pipeline::IFilter> kept;
    std::size_t made = 0;
};

// Passes every call to the host's provider and puts the keeper in front of each response filter
// factory that it makes.
class ProviderProbe final : public host::HostObject<wsc::IFilterFactoryProvider>
{
public:
    oxa::result_t CreateRequestFilterFactory(const wsc::FilterOptions* options, const wsc::FilterServices* services,
                                             wsc::IWebSiteControlUrlAnalyzer* analyzer,
                                             pipeline::IRequestFilterFactory** factory) noexcept override
    {
        return provider->CreateRequestFilterFactory(options, services, analyzer, factory);
    }

    oxa::result_t CreateResponseFilterFactory(const wsc::FilterOptions* options, const wsc::FilterServices* services,
                                              wsc::IWebSiteControlFacadeSessionFactory* sessions,
                                              pipeline::IResponseFilterFactory** factory) noexcept override
    {
        if (factory == nullptr) {
            return provider->CreateResponseFilterFactory(options, services, sessions, factory);
        }
        oxa::objptr_t<pipeline::IResponseFilterFactory> made;
        const oxa::result_t answer = provider->CreateResponseFilterFactory(options, services, sessions, made.Receive());
        if (oxa::Failed(answer)) {
            // A failed call hands out no reference, whatever it left in the pointer.
            made.Detach();
            return answer;
        }
        keeper.factory = std::move(made);
        *factory = oxa::objptr_t<pipeline::IResponseFilterFactory>(&keeper).Detach();
        return answer;
    }

    oxa::objptr_t<wsc::IFilterFactoryProvider> provider;
    FilterKeeper keeper;
};

} // namespace

// Declared in the order of their lifetimes: the module's objects go first, then the fixture's
// locator, which they hold, then the probe, which it holds, then the host, then the module.
struct WebSiteControlChunk::Host
{
    host::Module module;
    std::unique_ptr<host::StandInHost> host;
    ProviderProbe probe;
    std::unique_ptr<host::ServiceLocator> locator;
    oxa::objptr_t<harmful::IMonitor> monitor;
    oxa::objptr_t<harmful::IMonitorSession> session;
    std::unique_ptr<host::HttpExchange> exchange;
    // The filter that the keeper kept, called directly.
    pipeline::IFilter* filter = nullptr;
    std::string chunk;
    http::ByteRange range;
    // The cloud's lookups waiting once the set-up is done.
    std::size_t pending = 0;
    bool ended = false;
    std::string failure;

    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    ~Host()
    {
        if (host && host->Cloud() != nullptr) {
            // The waiting lookups hold the session's objects, which the fixture's locator made, so
            // they go unanswered before it does.
            host->Cloud()->Drop(true);
            host->Cloud()->Hold(false);
            host->Cloud()->WaitUntilIdle();
        }
        exchange.reset();
        filter = nullptr;
        probe.keeper.kept.Reset();
        session.Reset();
        monitor.Reset();
        probe.keeper.factory.Reset();
        probe.provider.Reset();
    }

    // The fixture's own monitor session, alone in the pipeline, whose response filter factory the
    // keeper stands in front of.
    bool StartMonitor()
    {
        // The host's own session of the monitor stays, but its filters leave the pipeline.
        host->Pipeline().Clear();
        if (oxa::Failed(host->Locator().GetService(wsc::IFilterFactoryProvider::Iid, wsc::FilterFactoryProviderClassId,
                                                   probe.provider.ReceiveObject()))) {
            probe.provider.Detach();
            failure = "the host did not publish the filter factory provider";
            return false;
        }
        locator = std::make_unique<host::ServiceLocator>(&host->Locator());
        locator->KeepRequests(false);
        locator->Publish<wsc::IFilterFactoryProvider>(&probe, wsc::FilterFactoryProviderClassId);
        const harmful::MonitorCallbacks callbacks{&host->harmfulApprover, &host->harmfulEvents};
        if (oxa::Failed(host::CreateModuleObject(module, *locator, harmful::MonitorClassId, monitor)) ||
            oxa::Failed(monitor->CreateSession(callbacks, MonitorSettings, session.Receive()))) {
            session.Detach();
            failure = "the module did not start a harmful-site monitor session";
            return false;
        }
        if (!probe.keeper.factory) {
            failure = "the monitor did not make its response filter factory through the provider";
            return false;
        }
        return true;
    }

    // The exchange up to its first chunk, which the filter must hold back.
    bool BeginExchange()
    {
        host->Cloud()->Hold(true);
        exchange = host->Pipeline().Begin(host->RequestFor(HarmfulUrl));
        exchange->ClientEnds();
        const std::size_t before = host->Cloud()->Pending();
        exchange->ServerResponds({"HTTP/1.1", 200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}});
        if (probe.keeper.made != 1) {
            failure = "the response filter factory did not make one filter for the exchange";
            return false;
        }
        filter = probe.keeper.kept.Get();
        if (host->Cloud()->Pending() != before + 1) {
            failure = "the monitor's session did not leave one cloud lookup waiting";
            return false;
        }
        exchange->ServerSends(chunk);
        const host::ExchangeReport report = exchange->Report();
        if (report.decision || report.client.headerArrived) {
            failure = "the filter did not hold the response while its verdict was not final";
            return false;
        }
        pending = host->Cloud()->Pending();
        return true;
    }
};

WebSiteControlChunk::WebSiteControlChunk(std::size_t chunkBytes) : m_host(std::make_unique<Host>())
{
    Host& fixture = *m_host;
    fixture.chunk = EnginePage(chunkBytes);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the pipeline hands bytes.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(fixture.chunk.data());
    fixture.range = {begin, begin + fixture.chunk.size()};
    std::string& failure = fixture.failure;
    if (oxa::Failed(host::Module::Load(WZ_MODULE_PATH, fixture.module, failure))) {
        return;
    }
    host::StandInHostOptions options;
    options.dataFolder = WZ_HOST_DATA_DIR;
    options.traceLevel = TracingOff;
    options.keepRecords = false;
    options.antiMalware = false;
    options.antiPhishing = false;
    options.antiBanner = false;
    options.SwitchOffSiteControl();
    // The host publishes the provider and the services that the monitor takes only with a
    // category blocker.
    options.harmful = true;
    if (oxa::Failed(host::StandInHost::Start(fixture.module, options, fixture.host, failure))) {
        return;
    }
    if (!fixture.StartMonitor() || !fixture.BeginExchange()) {
        return;
    }
    if (oxa::Failed(Feed())) {
        failure = "OnData failed";
    }
}

WebSiteControlChunk::~WebSiteControlChunk() = default;

const std::string& WebSiteControlChunk::Failure() const noexcept
{
    return m_host->failure;
}

oxa::result_t WebSiteControlChunk::Feed()
{
    return m_host->filter->OnData(&m_host->range);
}

bool WebSiteControlChunk::End()
{
    Host& fixture = *m_host;
    if (fixture.ended) {
        return false;
    }
    fixture.ended = true;
    fixture.exchange->ServerEnds();
    const host::ExchangeReport report = fixture.exchange->Report();
    return !report.decision && report.client.complete && report.client.message.body == fixture.chunk &&
           fixture.host->Cloud()->Pending() == fixture.pending;
}

std::size_t WebSiteControlChunk::ChunkBytes() const noexcept
{
    return m_host->chunk.size();
}

std::uint32_t WebSiteControlChunk::HostAllocations() const
{
    return m_host->host->Core().allocator.Requests();
}

} // namespace wz::bench
