// The anti-banner task behind class 0x0D041686 (wz/anti_banner/task.h). While it runs it owns the
// banner blocker that judges requests, the HTTP filter factory built around it, the TLS filter
// factory that has the supported browsers' connections decoded, and the one registration of both
// with the host's pipeline; the registration holds references to the factories, which keep the
// blocker and the event sink alive for the requests under way. The event sink, made with the
// task, turns verdicts and page reports into the host's events.
//
// The host's task manager makes Construct, SetSettings, Start and Stop one at a time, so the
// settings and what Start makes are not locked (internal/helpers/task/registered_task.h). Pipeline
// and browser-integration threads reach the blocker and the sink, never the task.
#pragma once

#include "app_core/url_normalization_service.h"
#include "app_core/url_text_normalizer.h"
#include "facade_desktop/anti_banner/blocker/banner_blocker.h"
#include "facade_desktop/anti_banner/events/task_event_sink.h"
#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/helpers/task/registered_task.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/ssl.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner/task_settings.h"

#include <memory>

namespace wz::anti_banner {

class AntiBannerTask
    : public helpers::RegisteredTask<ITaskConstruct, ITaskSettings, TaskSettings,
                                     traffic_processing::protocollers::http::pipeline::scoped_filter_registrator>
{
public:
    using Registration = traffic_processing::protocollers::http::pipeline::scoped_filter_registrator;

    // Takes the statistics client, the URL text normalizer, the URL normalization service, the
    // three event services of the sink and the pipeline service; a missing one fails the
    // creation.
    explicit AntiBannerTask(oxa::IServiceLocator* locator);

    oxa::result_t SetSettings(const TaskSettings* settings) noexcept override;

private:
    // A task that is registered already changes nothing and answers 0. A failure leaves what was
    // made so far without a registration; the next Start replaces it.
    void StartFilters() override;
    void StopFilters() override;
    std::unique_ptr<Registration> RegisterFilters(const TaskSettings& settings) override;

    oxa::objptr_t<webnetstat::IWebNetStat2> m_statistics;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_urlTextNormalizer;
    oxa::objptr_t<app_core::IUrlNormalizationService> m_urlNormalization;
    oxa::objptr_t<TaskEventSink> m_eventSink;
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineService> m_pipelineService;
    // Made by Start, let go by Stop.
    oxa::objptr_t<IBannerBlocker> m_blocker;
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory> m_filterFactory;
    oxa::objptr_t<IWhiteListChangeSink> m_whiteListSink;
    // Made by Start and kept after Stop.
    oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory> m_sslFilterFactory;
};

} // namespace wz::anti_banner
