// The component behind class 0x7152402E (wz/anti_phishing/http_filters.h): the anti-phishing
// response filter factory. For each response it does not leave alone it opens an HTTP session of
// the session facade, which judges the page by its URL and, where the settings and the media type
// allow, by its body, and makes the response filter that feeds the session and acts on its
// verdict; the objects that report the exchange's outcome and hear of a late cloud detection are
// made with it. A response that neither the cloud nor the heuristic engine could judge is left
// alone. The bodies come through the UTF-8 transformer of the registration, so the session is told
// "utf-8".
//
// Made by class ID it asks the host's older framework for approvals and the module's block-page
// service for pages, and reports to nobody; a monitor session gives it the host's approver, its
// filter-events sink and its block-page provider instead, once, before it registers the factory.
// Pipeline threads call CreateFilter concurrently; the settings are the only state that changes.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"
#include "facade_desktop/anti_phishing/http/common/services.h"
#include "facade_desktop/anti_phishing/http/late_detection/filter_events_dispatcher.h"
#include "facade_desktop/anti_phishing/http/request_filter/filter_factory_dependencies.h"
#include "facade_desktop/common/http/http_response_generator.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace wz::anti_phishing::http {

class ResponseFilterFactory : public traffic_processing::protocollers::http::pipeline::IResponseFilterFactory,
                              public IConstruct,
                              public ISettings,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::IResponseFilterFactory,
                                          IConstruct, ISettings>;

    // Takes the session facade's HTTP session factory, the message factory, the missed-detect
    // dispatcher factory, the process monitor and the filters' services from the locator; a
    // missing one throws GetInterfaceException.
    explicit ResponseFilterFactory(oxa::IServiceLocator* locator);

    // 1 when the response is left alone. A client process that the process monitor does not know
    // fails the call.
    oxa::result_t CreateFilter(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                               traffic_processing::protocollers::http::pipeline::IFilter** filter) noexcept override;
    // Both replace the settings of the filters made afterwards.
    oxa::result_t Construct(const HttpFilterSettings* settings) noexcept override;
    oxa::result_t SetSettings(const HttpFilterSettings* settings) noexcept override;

    // The monitor's: replaces the block-page provider (may be null), the sink and the approver,
    // which must not be null.
    void Initialize(FilterFactoryDependencies dependencies);

private:
    // What reports a session's outcome and hears of a late detection of its page.
    struct SessionReports
    {
        oxa::objptr_t<IFilterEventsDispatcher> eventsDispatcher;
        oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect;
    };

    SessionReports MakeSessionReports(const oxa::string8_t& url, const oxa::string16_t& sessionUrl,
                                      std::uint32_t processId, IInterceptingVerdictApprover* approver) const;
    oxa::result_t ReplaceSettings(const HttpFilterSettings* settings) noexcept;
    HttpFilterSettings CurrentSettings() const;

    const oxa::objptr_t<anti_phishing_facade::IHttpSessionFactory> m_sessionFactory;
    oxa::objptr_t<IResponseProvider> m_responseProvider;
    const std::shared_ptr<const wz::http::HttpResponseGenerator> m_messageFactory;
    mutable std::mutex m_settingsLock;
    HttpFilterSettings m_settings;
    const oxa::objptr_t<wz::http::IHttpMissedDetectDispatcherFactory> m_dispatcherFactory;
    const std::shared_ptr<const Services> m_services;
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor;
    oxa::objptr_t<anti_phishing_facade::IVerdictApprover> m_verdictApprover;
    oxa::objptr_t<IHttpFilterEventsSink> m_filterEvents;
};

// A factory as a monitor session makes it. Throws CheckResultFailedException with the code when
// it cannot be made, CheckFailedException for a missing approver.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IResponseFilterFactory>
CreateResponseFilterFactory(oxa::IServiceLocator* locator, FilterFactoryDependencies dependencies);

} // namespace wz::anti_phishing::http
