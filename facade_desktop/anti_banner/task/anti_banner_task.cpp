#include "facade_desktop/anti_banner/task/anti_banner_task.h"

#include "facade_desktop/anti_banner/ssl/ssl_connection_filter_factory.h"
#include "facade_desktop/anti_banner/task/list_change_reports.h"
#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"
#include "wz/url_processing/url.h"

#include <cstdint>
#include <memory>

namespace wz::anti_banner {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using browser_integration::anti_banner::ICssBlockingSessionFactory;

// The registration's words; what the host makes of them is its own.
constexpr std::uint32_t FilterMode = 1;
constexpr std::uint32_t FilterOrder = 0;
constexpr std::uint32_t SslFilterId = 0x0BF9010A;
constexpr std::uint32_t SslFilterValue = 11;

} // namespace

AntiBannerTask::AntiBannerTask(oxa::IServiceLocator* locator)
    : RegisteredTask(
          locator, "wz::anti_banner::AntiBannerTask::Construct",
          {"http filter with ssl binding is registered", "http filter with ssl binding is unregistered", false}),
      m_statistics(oxa::GetInterface<webnetstat::IWebNetStat2>(Locator())),
      m_urlTextNormalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(Locator())),
      m_urlNormalization(oxa::GetInterface<app_core::IUrlNormalizationService>(Locator())),
      m_eventSink(CreateTaskEventSink(Locator())),
      m_pipelineService(oxa::GetInterface<pipeline::IHttpPipelineService>(Locator()))
{
    TraceInfo("wz::anti_banner::AntiBannerTask::AntiBannerTask");
}

oxa::result_t AntiBannerTask::SetSettings(const TaskSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        TraceInfo("SetSettings begin");
        helpers::TraceAsJson(Tracer(), Locator(), "wz::anti_banner::AntiBannerTask::SetSettings", *settings);

        ReportActivatedUrlMasks(*settings, Settings(),
                                {*m_statistics, *m_urlNormalization, AllocatorService(), Tracer()});
        // The host hands out its change sink only to a running task; a stopped one has no one to
        // tell, and the next start's settings carry the lists as they are then.
        if (m_whiteListSink) {
            ReportDomainWhiteListChanges(Settings(), *settings, *m_urlTextNormalizer, *m_whiteListSink);
        }
        ReplaceSettings(*settings);
        if (m_blocker) {
            m_blocker->SetSettings(Settings());
        }

        TraceInfo("SetSettings done");
    });
}

void AntiBannerTask::StartFilters()
{
    // A second start would make a blocker that no registration uses, and settings changes would
    // go to it rather than to the one that judges the traffic.
    if (Registered()) {
        return;
    }

    const auto sinkProvider = oxa::GetInterface<IWhiteListChangeSinkProvider>(Locator());
    if (const oxa::result_t got = sinkProvider->GetSink(m_whiteListSink.Receive()); oxa::Failed(got)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        m_whiteListSink.Detach();
        oxa::CheckResult(got);
    }

    m_blocker = CreateBannerBlocker(
        Locator(),
        {oxa::GetInterface<IRulesProviderFactory>(Locator()), oxa::GetInterface<ICssBlockingSessionFactory>(Locator()),
         m_eventSink, oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(Locator()),
         oxa::GetInterface<services::url_processing::IUrlFactory>(Locator()), m_urlTextNormalizer});

    const auto filterProvider = oxa::GetInterface<anti_banner_facade::IFilterFactoryProvider>(Locator());
    oxa::CheckResult(
        filterProvider->CreateFilterFactory({m_blocker.Get(), m_eventSink.Get()}, m_filterFactory.Receive()));
    m_sslFilterFactory = CreateSslConnectionFilterFactory(Locator());

    m_blocker->SetSettings(Settings());
    Install(RegisterFilters(Settings()));
}

void AntiBannerTask::StopFilters()
{
    m_blocker.Reset();
    m_filterFactory.Reset();
    m_whiteListSink.Reset();
    Unregister();
}

std::unique_ptr<AntiBannerTask::Registration> AntiBannerTask::RegisterFilters(const TaskSettings& /*settings*/)
{
    // The blocker takes the settings; the registration is the same for all.
    const pipeline::FilterDescriptor descriptor{HttpFilterId, FilterMode, FilterOrder, {}};
    const pipeline::SslFilterBinding binding{m_sslFilterFactory, SslFilterId, SslFilterValue, true};
    return std::make_unique<Registration>(m_pipelineService, descriptor, m_filterFactory.Get(), binding);
}

} // namespace wz::anti_banner
