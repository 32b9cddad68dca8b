/*
 * Connects the Do Not Track engine to the host's HTTP and TLS pipeline for as long as the task
 * runs. StartFilters pushes the settings to plugin and facade, registers the filters and only then
 * fills the members; StopFilters undoes this. SetSettings stores new settings at any time, but
 * only a running task registers its filters again, informs the plugin and reports what changed.
 * Both routes build their registration in Register, so a start and a settings change yield the
 * same set of filters.
 */
#include "facade_desktop/dnt/task/dnt_task.h"

#include "app_core/text_converter.h"
#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "facade_desktop/dnt/events/composite_event_dispatcher.h"
#include "facade_desktop/dnt/http/filter_factories.h"
#include "facade_desktop/dnt/ssl/ssl_connection_filter_factory.h"
#include "facade_desktop/dnt/task/settings_forms.h"
#include "facade_desktop/dnt/task/site_exclusion_changes.h"
#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/helpers/statistics/send_statistics.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "pnx/stat/dnt_records.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt/events.h"
#include "wz/dnt/information.h"

#include <cstdint>
#include <utility>

namespace wz::dnt {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

// Word 2 of the request and response descriptors: whether the filters may change the exchange.
constexpr std::uint32_t BlockingFilterMode = 2;
constexpr std::uint32_t MonitoringFilterMode = 0;

// The settings IDs of the change records; 1, the task's own on and off, is the control's.
constexpr std::uint8_t ProcessingModeSetting = 2;
constexpr std::uint8_t ExcludePartnerSitesSetting = 3;

// A mode other than BlockMode reads as "monitor", in line with the filter mode that Register
// picks.
const char* ModeName(const DntTaskSettings& settings) noexcept
{
    return settings.processingMode == BlockMode ? "block" : "monitor";
}

void SendSettingsChange(std::uint8_t settingsId, std::uint8_t oldValue, std::uint8_t newValue,
                        pnx::IStatisticsSender& sender, oxa::ITracer* tracer)
{
    pnx::stat::dnt::DntSettingsChange record;
    record.settingsId = settingsId;
    record.oldValue = oldValue;
    record.newValue = newValue;
    webnetstat::SendStatistics(record, sender, tracer);
}

// The object a successful call handed out; a failed call hands out no reference, whatever it left
// in the pointer.
template <class I, class Call>
oxa::objptr_t<I> Received(Call&& call, std::source_location where = std::source_location::current())
{
    // Receive exposes the pointer for the call to fill. On success the object owns the reference
    // it was given.
    oxa::objptr_t<I> object;
    if (const oxa::result_t got = call(object.Receive()); oxa::Failed(got)) {
        // Forgets the pointer without releasing it; otherwise the destructor, run by the throw
        // below, would release a reference that was never handed out.
        object.Detach();
        // Passes on the location of the caller of Received, as the default argument is evaluated
        // there.
        oxa::CheckResult(got, where);
    }
    return object;
}

} // namespace

DntTask::DntTask(oxa::IServiceLocator* locator)
    : RegisteredTask(locator, "wz::dnt::DntTask::Construct",
                     {" DNT HTTP filters are registered", " DNT HTTP filters are unregistered", true})
{}

oxa::result_t DntTask::SetSettings(const DntTaskSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        helpers::TraceAsJson(Tracer(), Locator(), "wz::dnt::DntTask::SetSettings", *settings);
        // The old settings are kept for Reregister and for the comparison in ReportChanges. From
        // here on Settings() gives the new ones.
        const DntTaskSettings previous = ReplaceSettings(*settings);
        // A stopped task only stores the settings; StartFilters reads them when it runs.
        if (!Running()) {
            return;
        }

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "DNT mode changed to ", ModeName(Settings()),
                           ", reregistering http filters");
        // Done on each call to a running task, even if no setting differs. The callback pushes the
        // settings it is handed rather than reading Settings(), so Reregister decides which ones
        // the facade gets.
        Reregister(previous, [&](const DntTaskSettings& inForce) { PushFacadeSettings(*m_facade, inForce); });
        PushPluginSettings(m_pluginControl.Get());
        // Comes last, so changes are reported only after the filters were registered again and the
        // plugin settings pushed without an exception.
        ReportChanges(previous);
    });
}

void DntTask::StartFilters()
{
    // Taken into locals first: a Start that fails leaves the task as it was, stopped or running.
    auto statisticsSender = oxa::GetInterface<pnx::IStatisticsSender>(Locator());
    oxa::objptr_t<plugins::dnt::IDntPluginControl> pluginControl;
    if (const auto plugin = oxa::TryGetInterface<plugins::dnt::IDntPlugin>(Locator())) {
        // A missing plugin is tolerated, but one that is present and fails to give its control
        // makes the start fail.
        pluginControl = Received<plugins::dnt::IDntPluginControl>(
            [&](plugins::dnt::IDntPluginControl** control) { return plugin->GetControl(control); });
    } else {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning,
                           "plugins::dnt::IDntPlugin not provided. It is not critical for now.");
    }
    PushPluginSettings(pluginControl.Get());
    auto facade = oxa::GetInterface<dnt_facade::IDntFacade>(Locator());
    // The facade must have its settings before Register asks it for a session factory.
    PushFacadeSettings(*facade, Settings());
    // The last step that may fail. The moves below only hand over pointers, and m_facade, by which
    // Running judges, is set last.
    Install(Register(*facade, Settings()));

    m_statisticsSender = std::move(statisticsSender);
    m_pluginControl = std::move(pluginControl);
    m_facade = std::move(facade);
}

void DntTask::StopFilters()
{
    // The filters are unregistered while the facade, the plugin control and the sender are still
    // held.
    Unregister();
    m_facade.Reset();
    m_pluginControl.Reset();
    m_statisticsSender.Reset();
}

std::unique_ptr<DntTask::Registration> DntTask::RegisterFilters(const DntTaskSettings& settings)
{
    // Relies on m_facade, so it is valid only while the task runs. StartFilters calls Register
    // directly because the member is not set at that point.
    return Register(*m_facade, settings);
}

bool DntTask::Running() const noexcept
{
    return static_cast<bool>(m_facade);
}

// The control is a parameter because StartFilters pushes to one that is not yet a member. Null
// means that there is no plugin.
void DntTask::PushPluginSettings(plugins::dnt::IDntPluginControl* control) const
{
    const auto information = oxa::GetInterface<IDntInformation>(Locator());
    oxa::types::vector_t<SocialNetworkService> services;
    // Done even without a control, so a failure to get the services throws whether or not a plugin
    // exists.
    oxa::CheckResult(information->GetSocialNetworkServices(&services));
    const plugins::dnt::DntPluginSettings settings = ToPluginSettings(Settings(), services);
    if (control != nullptr) {
        // The plugin's answer is dropped on purpose: a refusal neither stops the start nor undoes
        // a settings change. The facade's answer, by contrast, is checked.
        static_cast<void>(control->SetSettings(settings));
    }
}

void DntTask::PushFacadeSettings(dnt_facade::IDntFacade& facade, const DntTaskSettings& settings) const
{
    const auto factorySettings = oxa::query_interface_cast<dnt_facade::IFactorySettings>(&facade);
    oxa::CheckResult(factorySettings->SetSettings(ToFacadeSettings(settings)));
}

// Builds a new session factory, event dispatcher and filter factories on each call, so nothing
// from an earlier registration is reused. Works from its arguments and the locator, not from the
// members that StartFilters fills later.
std::unique_ptr<DntTask::Registration> DntTask::Register(dnt_facade::IDntFacade& facade,
                                                         const DntTaskSettings& settings) const
{
    const auto sessionFactory = Received<dnt_facade::IDntSessionFactory>(
        [&](dnt_facade::IDntSessionFactory** factory) { return facade.CreateSessionFactory(factory); });

    auto trackingBlockSink = oxa::GetInterface<ITrackingBlockEventSink>(Locator());
    auto notTrackingSink = oxa::TryGetInterface<INotTrackingEventSink>(Locator());
    if (!notTrackingSink) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning,
                           "Failed to get INotTrackingEventSink, dummy version is used");
        notTrackingSink = CreateDummyNotTrackingEventSink(Locator());
    }
    auto dispatcher = oxa::GetInterface<IDntEventDispatcher>(Locator());
    // Both filter factories get the same inputs, so the request and response sides share one
    // session factory and one dispatcher.
    const FilterFactoryInputs inputs{
        Locator(),
        sessionFactory,
        CreateCompositeEventDispatcher(Locator(), std::move(trackingBlockSink), std::move(notTrackingSink),
                                       std::move(dispatcher)),
        oxa::GetInterface<app_ctrl::IProcessMonitor>(Locator()),
        oxa::GetInterface<app_ctrl::ISupportedProcessRegistry>(Locator()),
        oxa::GetInterface<pnx::IStatisticsSender>(Locator()),
        settings.skipTrustedUrl,
    };
    const auto requestFactory = CreateRequestFilterFactory(inputs);
    const auto responseFactory = CreateResponseFilterFactory(inputs);
    auto pipelineService = oxa::GetInterface<pipeline::IHttpPipelineService>(Locator());
    // The approver is another interface of the session factory, so TLS decisions and HTTP sessions
    // come from the same object.
    const auto tlsFactory = CreateSslConnectionFilterFactory(
        Locator(), oxa::query_interface_cast<dnt_facade::IProcessingApprover>(sessionFactory.Get()));

    // Monitoring is the fallback: only BlockMode lets the filters change the exchange.
    const std::uint32_t mode = settings.processingMode == BlockMode ? BlockingFilterMode : MonitoringFilterMode;
    const pipeline::FilterDescriptor request{settings.requestFilterId, mode, settings.filterOrder, {}};
    const pipeline::FilterDescriptor response{settings.responseFilterId, mode, settings.filterOrder, {}};
    // All three registrations use the same filterOrder, while request and response have separate
    // IDs from the settings.
    const pipeline::SslFilterBinding binding{tlsFactory, SslFilterBindingId, settings.filterOrder, true};
    return std::make_unique<Registration>(std::move(pipelineService), request, requestFactory.Get(), response,
                                          responseFactory.Get(), binding);
}

// Needs a running task, since it sends through m_statisticsSender. Each setting is compared by
// itself, so one call can send several records or none for these two settings.
void DntTask::ReportChanges(const DntTaskSettings& previous) const
{
    if (previous.processingMode != Settings().processingMode) {
        SendSettingsChange(ProcessingModeSetting, static_cast<std::uint8_t>(previous.processingMode),
                           static_cast<std::uint8_t>(Settings().processingMode), *m_statisticsSender, Tracer());
    }
    // Switching the setting off sends old value 1 and new value 0.
    if (previous.excludePartnerSites != Settings().excludePartnerSites) {
        SendSettingsChange(ExcludePartnerSitesSetting, previous.excludePartnerSites ? 1 : 0,
                           Settings().excludePartnerSites ? 1 : 0, *m_statisticsSender, Tracer());
    }
    const auto converter = oxa::GetInterface<app_core::ITextConverter>(Locator());
    // The comparison is made once and its result serves both the cloud records and the plugin.
    const SiteExclusionChanges changes =
        CompareSiteExclusions(previous.siteExclusions, Settings().siteExclusions, *converter);
    SendSiteExclusionChanges(changes, *m_statisticsSender, Tracer());
    // Empty if no plugin was found at the start; the statistics are sent regardless.
    if (m_pluginControl) {
        TellSiteExclusionChanges(changes, *m_pluginControl);
    }
}

} // namespace wz::dnt
