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
#include <utility>

namespace wz::anti_banner {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using browser_integration::anti_banner::ICssBlockingSessionFactory;

// The registration's words; what the host makes of them is its own.
constexpr std::uint32_t FilterMode = 1;
constexpr std::uint32_t FilterOrder = 0;
constexpr std::uint32_t SslFilterId = 0x0BF9010A;
constexpr std::uint32_t SslFilterValue = 11;

void Trace(oxa::ITracer* tracer, const char* text) noexcept
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, text);
}

} // namespace

AntiBannerTask::AntiBannerTask(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_statistics(oxa::GetInterface<webnetstat::IWebNetStat2>(Locator())),
      m_urlTextNormalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(Locator())),
      m_urlNormalization(oxa::GetInterface<app_core::IUrlNormalizationService>(Locator())),
      m_eventSink(CreateTaskEventSink(Locator())),
      m_pipelineService(oxa::GetInterface<pipeline::IHttpPipelineService>(Locator()))
{
    Trace(Tracer(), "wz::anti_banner::AntiBannerTask::AntiBannerTask");
}

oxa::result_t AntiBannerTask::Construct(const TaskSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        helpers::TraceAsJson(Tracer(), Locator(), "wz::anti_banner::AntiBannerTask::Construct", *settings);
        m_settings = *settings;
    });
}

oxa::result_t AntiBannerTask::SetSettings(const TaskSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        Trace(Tracer(), "SetSettings begin");
        helpers::TraceAsJson(Tracer(), Locator(), "wz::anti_banner::AntiBannerTask::SetSettings", *settings);

        ReportActivatedUrlMasks(*settings, m_settings,
                                {*m_statistics, *m_urlNormalization, AllocatorService(), Tracer()});
        // The host hands out its change sink only to a running task; a stopped one has no one to
        // tell, and the next start's settings carry the lists as they are then.
        if (m_whiteListSink) {
            ReportDomainWhiteListChanges(m_settings, *settings, *m_urlTextNormalizer, *m_whiteListSink);
        }
        m_settings = *settings;
        if (m_blocker) {
            m_blocker->SetSettings(m_settings);
        }

        Trace(Tracer(), "SetSettings done");
    });
}

oxa::result_t AntiBannerTask::Reserved4() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t AntiBannerTask::Start() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), "Starting...");
        // A second start would make a blocker that no registration uses, and settings changes
        // would go to it rather than to the one that judges the traffic.
        if (Registered()) {
            Trace(Tracer(), "Started");
            return;
        }

        const auto sinkProvider = oxa::GetInterface<IWhiteListChangeSinkProvider>(Locator());
        if (const oxa::result_t got = sinkProvider->GetSink(m_whiteListSink.Receive()); oxa::Failed(got)) {
            // A failed call hands out no reference, whatever it left in the pointer.
            m_whiteListSink.Detach();
            oxa::CheckResult(got);
        }

        m_blocker = CreateBannerBlocker(
            Locator(), {oxa::GetInterface<IRulesProviderFactory>(Locator()),
                        oxa::GetInterface<ICssBlockingSessionFactory>(Locator()), m_eventSink,
                        oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(Locator()),
                        oxa::GetInterface<services::url_processing::IUrlFactory>(Locator()), m_urlTextNormalizer});

        const auto filterProvider = oxa::GetInterface<anti_banner_facade::IFilterFactoryProvider>(Locator());
        oxa::CheckResult(
            filterProvider->CreateFilterFactory({m_blocker.Get(), m_eventSink.Get()}, m_filterFactory.Receive()));
        m_sslFilterFactory = CreateSslConnectionFilterFactory(Locator());

        m_blocker->SetSettings(m_settings);
        RegisterFilter();
        Trace(Tracer(), "Started");
    });
}

oxa::result_t AntiBannerTask::Stop() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), "Stopping...");
        m_blocker.Reset();
        m_filterFactory.Reset();
        m_whiteListSink.Reset();
        UnregisterFilter();
        Trace(Tracer(), "Stopped");
    });
}

oxa::result_t AntiBannerTask::Reserved5() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t AntiBannerTask::Reserved6() noexcept
{
    return oxa::result::NotImplemented;
}

bool AntiBannerTask::Registered() const
{
    const std::lock_guard lock(m_registrationLock);
    return m_registration != nullptr;
}

void AntiBannerTask::RegisterFilter()
{
    const std::lock_guard lock(m_registrationLock);
    if (m_registration) {
        return;
    }
    const pipeline::FilterDescriptor descriptor{HttpFilterId, FilterMode, FilterOrder, {}};
    const pipeline::SslFilterBinding binding{m_sslFilterFactory, SslFilterId, SslFilterValue, true};
    m_registration = std::make_unique<pipeline::scoped_filter_registrator>(m_pipelineService, descriptor,
                                                                           m_filterFactory.Get(), binding);
    Trace(Tracer(), "http filter with ssl binding is registered");
}

void AntiBannerTask::UnregisterFilter()
{
    const std::lock_guard lock(m_registrationLock);
    if (!m_registration) {
        return;
    }
    m_registration.reset();
    Trace(Tracer(), "http filter with ssl binding is unregistered");
}

} // namespace wz::anti_banner
