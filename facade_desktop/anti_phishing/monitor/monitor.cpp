/*
 * Starts anti-phishing monitoring by registering a request filter factory, a response filter
 * factory and, if enabled, an SSL filter with the HTTP pipeline. Monitor keeps the settings from
 * Construct, which therefore comes before CreateSession; each CreateSession makes a MonitorSession
 * and starts it with them. Start fills in what the host left out, and Register makes and
 * configures both factories before anything is registered. Monitoring then lasts as long as the
 * session object, whose registrator holds the registration.
 */
#include "facade_desktop/anti_phishing/monitor/monitor.h"

#include "app_ctrl/process_monitor.h"
#include "facade_desktop/anti_phishing/http/approval/verdict_approver_facade_adapter.h"
#include "facade_desktop/anti_phishing/http/common/response_provider_service_proxy.h"
#include "facade_desktop/anti_phishing/http/request_filter/request_filter_factory.h"
#include "facade_desktop/anti_phishing/http/response_filter/response_filter_factory.h"
#include "facade_desktop/anti_phishing/monitor/ssl_connection_filter_factory.h"
#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/objptr.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/suspicious_domain.h"
#include "wz/http_transformer/transformer_factories.h"

#include <cstdint>
#include <memory>
#include <source_location>
#include <utility>

namespace wz::anti_phishing {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;

// The request side only watches and answers; the response side may block or replace.
constexpr std::uint32_t RequestMode = 1;
constexpr std::uint32_t ResponseMode = 2;
// The first byte of the filter settings, which every writer sets.
constexpr std::uint8_t SettingsWritten = 1;
// What the session asks the heuristic engine for.
constexpr std::uint8_t SessionProtectionLevel = 3;
constexpr std::uint8_t On = 1;
// The value an argument check writes for a missing pointer.
constexpr std::uint8_t ArgumentMissing = 0;

// The settings a session gives both filter factories: the cloud and statistics always on,
// the heuristic engine as the host asks.
HttpFilterSettings FilterSettingsOf(const MonitorSessionSettings& settings)
{
    // The values go in by position, so their order must follow the fields of HttpFilterSettings. A
    // host that passes useHeuristicAnalyzer 0 gets {1, 0, 3, 1, 1, 1}: the level stays 3, inside
    // the 1 to 3 that the response factory demands, even with heuristics off.
    return {SettingsWritten, settings.useHeuristicAnalyzer, SessionProtectionLevel, On, On, On};
}

// Hands `settings` to a factory through its settings interface.
void Configure(oxa::IObject* factory, const HttpFilterSettings& settings)
{
    // The creating functions return the factories by their pipeline interfaces, which do not offer
    // SetSettings, so the settings interface has to be asked for. A factory that lacks it stops
    // the session from starting.
    oxa::objptr_t<http::ISettings> configurable;
    const oxa::result_t queried = factory->QueryInterface(http::ISettings::Iid, configurable.ReceiveObject());
    if (oxa::Failed(queried)) {
        // The query failed, so there is no reference to give back; Detach keeps the destructor
        // from releasing one.
        configurable.Detach();
        throw oxa::CheckResultFailedException(queried);
    }
    oxa::CheckResult(configurable->SetSettings(&settings));
}

// Comes to life in two steps: the constructor only collects services, and nothing is filtered
// until Start has returned.
class MonitorSession : public IMonitorSession,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IMonitorSession>;

    explicit MonitorSession(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator),
          m_customUrlProcessor(oxa::GetInterface<custom_url_processor::ICustomUrlProcessor>(Locator())),
          m_processMonitor(oxa::GetInterface<app_ctrl::IProcessMonitor>(Locator()))
    {}

    // Registers the filters, or throws and leaves nothing registered.
    void Start(const MonitorSessionParameters& parameters, const MonitorSettings& settings,
               const MonitorSessionSettings& sessionSettings)
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Monitoring starting. SessionSettings: ", "{",
                           " useHeuristicAnalyzer: ", sessionSettings.useHeuristicAnalyzer, "}");
        http::FilterFactoryDependencies dependencies;
        // The host's bare pointers are wrapped in counted ones, so the provider and the sink live
        // on in the factories after CreateSession has returned.
        dependencies.responseProvider = oxa::objptr_t<IResponseProvider>(parameters.responseProvider);
        // The default has to be chosen here: Initialize of the response factory overwrites the
        // provider that its constructor made with whatever it is given, null included. A missing
        // sink gets no such substitute and stays null.
        if (!dependencies.responseProvider) {
            dependencies.responseProvider = CreateResponseProviderServiceProxy(Locator());
        }
        dependencies.filterEvents = oxa::objptr_t<IHttpFilterEventsSink>(parameters.filterEvents);
        Register(parameters.verdictApprover, std::move(dependencies), settings, FilterSettingsOf(sessionSettings));
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Monitoring started");
    }

private:
    void Register(IHostVerdictApprover* hostApprover, http::FilterFactoryDependencies dependencies,
                  const MonitorSettings& settings, const HttpFilterSettings& filterSettings)
    {
        // Fetched first, so a host without a pipeline fails the start before any factory has been
        // made.
        auto pipelineService = oxa::GetInterface<pipeline::IHttpPipelineService>(Locator());
        dependencies.verdictApprover =
            CreateVerdictApproverFacadeAdapter(Locator(), hostApprover, m_processMonitor.Get());
        // Left as constructed when the SSL filter is off, and passed to the registrator all the
        // same.
        pipeline::SslFilterBinding sslBinding;
        if (settings.sslFilterEnabled != 0) {
            sslBinding = {CreateSslConnectionFilterFactory(Locator()), suspicious_domain::SslFilterClassId,
                          settings.sslFilterValue, true};
        }
        // The dependencies are not moved here because the response factory below needs them as
        // well. Both sides thus work with the same provider, sink and approver adapter.
        const auto requestFactory = http::CreateRequestFilterFactory(Locator(), dependencies);
        Configure(requestFactory.Get(), filterSettings);
        const auto responseFactory = http::CreateResponseFilterFactory(Locator(), dependencies);
        // The settings must be in place before registration, since the pipeline may ask for a
        // filter as soon as the factory is known to it.
        Configure(responseFactory.Get(), filterSettings);

        const pipeline::FilterDescriptor requestDescriptor{
            http::RequestFilterFactoryClassId, RequestMode, settings.httpFilterValue, {}};
        // Not const like the request's descriptor, because the transformer is added next. Without
        // it the response factory would announce "utf-8" to the judging session for bodies still
        // in their own charset.
        pipeline::FilterDescriptor responseDescriptor{
            http::ResponseFilterFactoryClassId, ResponseMode, settings.httpFilterValue, {}};
        // The engine reads UTF-8 only.
        responseDescriptor.transformerClassIds.push_back(wz::http_transformer::Utf8TransformerFactoryClassId);
        // Kept as the last step: if anything before it throws, no registration has taken place and
        // there is nothing to undo.
        m_registrator = std::make_unique<pipeline::ScopedFilterRegistrator2>(
            std::move(pipelineService), requestDescriptor, requestFactory.Get(), responseDescriptor,
            responseFactory.Get(), sslBinding);
    }

    const oxa::objptr_t<custom_url_processor::ICustomUrlProcessor> m_customUrlProcessor;
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor;
    // Declared last: the filters are unregistered before anything else is let go.
    std::unique_ptr<pipeline::ScopedFilterRegistrator2> m_registrator;
};

// The argument-check record of a missing pointer, and its answer.
oxa::result_t RefuseMissing(oxa::ITracer* tracer, const char* expression,
                            std::source_location where = std::source_location::current()) noexcept
{
    oxa::tracer::RecordStream record(tracer, oxa::trace_level::Error);
    if (record) {
        // The default argument is evaluated at the call, so the record names the place in the
        // caller where the check failed and not this function. The result is the same whether or
        // not a record is written.
        const oxa::SourceLocation place = oxa::SourceLocation::From(where);
        oxa::tracer::WriteCheckFailure(record, place.file, static_cast<std::int32_t>(place.line), expression, "bool",
                                       ArgumentMissing);
        record.Commit();
    }
    return oxa::result::InvalidArgument;
}

} // namespace

Monitor::Monitor(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t Monitor::CreateSession(const MonitorSessionParameters* parameters, const MonitorSessionSettings* settings,
                                     IMonitorSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::Check(parameters != nullptr && parameters->verdictApprover != nullptr);
        oxa::Check(settings != nullptr);
        oxa::Object<MonitorSession, oxa::LocatorObjectFactory>* created = nullptr;
        oxa::CheckResult(oxa::CreateLocatorObject<MonitorSession>(Locator(), &created));
        // Takes over the reference at once, so a throw from Start releases the half-made session.
        // The bare pointer is still needed because Start is not part of IMonitorSession. The
        // caller's pointer is written only after Start has succeeded.
        auto made = oxa::objptr_t<IMonitorSession>::Adopt(created);
        created->Start(*parameters, m_settings, *settings);
        *session = made.Detach();
    });
}

oxa::result_t Monitor::Construct(const MonitorSettings* settings) noexcept
{
    if (settings == nullptr) {
        return RefuseMissing(Tracer(), "antiPhishingMonitorSettings");
    }
    // Copied, so the caller's structure need not outlive the call. New values reach only sessions
    // created afterwards, as Start reads them just once, while registering. A null pointer is
    // refused above and leaves the earlier settings untouched.
    m_settings = *settings;
    return oxa::result::Ok;
}

} // namespace wz::anti_phishing
