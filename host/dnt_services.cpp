/*
 * Brings Do Not Track up in a fixed order: the host's parts go into the locator, the components
 * are created and published, and the task is constructed, added, attached and started. Each stage
 * relies on what the earlier ones published, and the first step to fail ends the chain.
 * DntServices::Offer then either returns that failure or, if its code is NotImplemented, yields an
 * object that holds just the DNS services. The Offering passed along carries the code and the
 * reason of the failed step.
 */
#include "host/dnt_services.h"

#include "app_core/task_manager/task.h"
#include "app_core/text_converter.h"
#include "host/module_offering.h"
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "wz/dnt/parent_page.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_settings.h"

#include <utility>

namespace wz::host {
namespace {

namespace dnt = wz::dnt;
namespace dnt_facade = wz::dnt_facade;

// Whether a step that made a component failed because the module does not serve its class.
bool NotServed(const Offering& offering) noexcept
{
    return offering.Code() == oxa::result::NotImplemented;
}

// The host's services, published before any component that takes them is made.
void PublishHostParts(ServiceLocator& locator, const DntHostParts& host, const DnsServices& dns)
{
    locator.Publish(&host.engine->Factory());
    locator.Publish(&host.engine->Information());
    locator.Publish<dnt_facade::IDntSiteClassifier>(host.classifier);
    locator.Publish<app_core::ITextConverter>(host.converter);
    locator.Publish<dnt::ITrackingBlockEventSink>(host.trackingBlockEvents);
    // The parts from here on are optional, and a null one is simply not published; the ones above
    // are taken as given, and the engine is dereferenced without a check.
    if (host.notTrackingEvents != nullptr) {
        locator.Publish<dnt::INotTrackingEventSink>(host.notTrackingEvents);
    }
    if (host.plugin != nullptr) {
        locator.Publish<plugins::dnt::IDntPlugin>(host.plugin);
    }
    if (host.parentPages != nullptr) {
        locator.Publish<dnt::IDntParentPageUrlProvider>(host.parentPages);
    }
    dns.PublishIn(locator);
}

// The task, added to the task manager with `settings` and started through its control.
bool OfferTask(Offering& offering, TaskManager& taskManager, const dnt::DntTaskSettings& settings,
               oxa::objptr_t<app_core::task_manager::IHostTaskControl>& control)
{
    oxa::objptr_t<app_core::task_manager::task::ITask> task;
    oxa::objptr_t<dnt::ITaskConstruct> construct;
    oxa::objptr_t<dnt::ITaskSettings> taskSettings;
    // Both interfaces are queried from the one task object, so what is constructed here is also
    // what later receives changed settings.
    if (!offering.Create("task", dnt::DntTaskClassId, task) || !offering.Query("task", *task, construct) ||
        !offering.Query("task", *task, taskSettings)) {
        return false;
    }
    // The task gets its settings before the task manager hears of it, so a task that refuses them
    // leaves nothing behind there.
    if (!offering.Succeeded("task", "its settings", construct->Construct(&settings))) {
        return false;
    }
    const std::string taskName(dnt::DntTaskName);
    taskManager.AddTask(taskName, oxa::ser::ViewOf(settings, nullptr));
    // The lambda holds its own reference to the settings interface, which outlasts this function.
    // The cast relies on the task having been added under this name with a DntTaskSettings.
    taskManager.AttachTask(taskName, task, [taskSettings](const oxa::SerObjView& changed) {
        return taskSettings->SetSettings(static_cast<const dnt::DntTaskSettings*>(changed.object));
    });
    if (!offering.Succeeded("task manager", "the task's control",
                            taskManager.GetTaskControl(oxa::string8_t(taskName), control.Receive()))) {
        // A failed call gives no reference to own, so whatever the pointer holds is dropped
        // without being released.
        control.Detach();
        return false;
    }
    return offering.Succeeded("task", "to start", control->Start());
}

} // namespace

DntServices::DntServices(std::unique_ptr<DnsServices> dns) : m_dns(std::move(dns))
{}

DntServices::~DntServices()
{
    // Null when Do Not Track was left out or when a later step failed during the offer, and then
    // there is nothing to stop.
    if (m_task) {
        // A destructor has nobody to report a failed stop to, so the result is dropped.
        static_cast<void>(m_task->Stop());
    }
    // The components go in the reverse of the order in which Offer made them, with the task first
    // because it works through the others. The DNS services go last, after this body, as their
    // member is declared first.
    m_task.Reset();
    m_ipResolver.Reset();
    m_control.Reset();
    m_taskState.Reset();
    m_information.Reset();
    m_events.Reset();
    m_dispatcher.Reset();
    m_siteStatus.Reset();
    m_facade.Reset();
}

oxa::result_t DntServices::Offer(const Module& module, ServiceLocator& locator, const DntHostParts& host,
                                 TaskManager& taskManager, std::unique_ptr<DntServices>& services, std::string& reason)
{
    // A plain new, because the constructor is private and std::make_unique could not reach it.
    std::unique_ptr<DntServices> offered(new DntServices(std::make_unique<DnsServices>(host.dns)));
    PublishHostParts(locator, host, *offered->m_dns);

    Offering offering(module, locator, reason);
    DntServices& made = *offered;
    // The chain stops at the first failure, so `reason` and the offering's code describe that step
    // and no later one overwrites them.
    const bool created =
        offering.Create("DNT facade", dnt_facade::DntFacadeClassId, made.m_facade) &&
        offering.Query("DNT facade", *made.m_facade, made.m_siteStatus) &&
        offering.Create("DNT event dispatcher", dnt::DntEventDispatcherClassId, made.m_dispatcher) &&
        offering.Query("DNT event dispatcher", *made.m_dispatcher, made.m_events) &&
        offering.Create("DNT information provider", dnt::DntInformationProviderClassId, made.m_information) &&
        offering.Create("DNT task-state handler", dnt::DntTaskStateChangedEventHandlerClassId, made.m_taskState);
    if (created) {
        // Two interfaces of one object are published separately under the same class id.
        locator.Publish(made.m_facade.Get(), dnt_facade::DntFacadeClassId);
        locator.Publish(made.m_siteStatus.Get(), dnt_facade::DntFacadeClassId);
        locator.Publish(made.m_dispatcher.Get(), dnt::DntEventDispatcherClassId);
        locator.Publish(made.m_events.Get(), dnt::DntEventDispatcherClassId);
        locator.Publish(made.m_information.Get(), dnt::DntInformationProviderClassId);
        // The control takes the handler when it is made.
        locator.Publish(made.m_taskState.Get(), dnt::DntTaskStateChangedEventHandlerClassId);
    }
    // This cannot join the chain above: the handler must be in the locator before the control is
    // created.
    const bool controlled = created && offering.Create("DNT control", dnt::DntControlClassId, made.m_control) &&
                            offering.Create("DNT IP resolver", dnt_facade::DntIpResolverClassId, made.m_ipResolver);
    if (controlled) {
        locator.Publish(made.m_control.Get(), dnt::DntControlClassId);
        locator.Publish(made.m_ipResolver.Get(), dnt_facade::DntIpResolverClassId);
    }
    dnt::DntTaskSettings settings;
    settings.processingMode = host.processingMode;
    oxa::objptr_t<app_core::task_manager::IHostTaskControl> task;
    if (!controlled || !OfferTask(offering, taskManager, settings, task)) {
        if (!NotServed(offering)) {
            return offering.Code();
        }
        // The trace uses `reason`, so it has to come before the line that clears it.
        oxa::tracer::Trace(host.tracer, oxa::trace_level::Warning, "stand-in host: ", reason,
                           "; Do Not Track is left out");
        reason.clear();
        // The DNS services are already published in the locator, so they move to the new object
        // and live on, while the components made so far are released with `offered`.
        services.reset(new DntServices(std::move(offered->m_dns)));
        return oxa::result::Ok;
    }
    // Stored only once the task has started, so the destructor stops no task that failed to start.
    made.m_task = std::move(task);
    services = std::move(offered);
    return oxa::result::Ok;
}

} // namespace wz::host
