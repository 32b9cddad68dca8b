// What a host does to protect its users from trackers with the module.
//
// DntServices publishes the host's side of Do Not Track (dnt_engine.h, dnt_host_services.h): the
// tracking-protection engine's factory and information service, the site classifier, the text
// converter, the tracking-block sink and, as the parts say, the not-tracking sink, the browser
// plug-in and the parent-page provider; and the DNS services over the host's table, for the IP
// resolver's lookups. The JSON services through which the task prints its settings come with the
// host's core services, before any feature. Through the module's factories it then creates and
// publishes the facade (as IDntFacade and IDntSiteBlockingStatus), the event dispatcher (as
// IDntEventDispatcher and ITrackingBlockEventsSubscription), the information provider, the
// task-state handler, the control and the IP resolver. Last it adds the task "DntTask" to the
// task manager with the task's default settings in the processing mode of the parts, creates the
// task, constructs it with those settings, attaches it with the task's settings interface as the
// way new settings reach it, and starts it through its control, which registers the DNT filters
// until the task stops.
//
// A class that the module does not serve (0x80000043) leaves Do Not Track out, traced at level 500,
// and the offer succeeds without it; any other failure fails the offer. The locator must serve the
// host's services that the components take: the module's URL services, the URL text normalizer,
// the statistics sender, the process monitor, the supported-process registry, the task manager and
// the pipeline service among them. The host's parts must outlive the locator. The task stops when
// the DntServices goes. One thread drives it.
#pragma once

#include "app_core/task_manager/task_manager.h"
#include "host/dns.h"
#include "host/dnt_engine.h"
#include "host/dnt_host_services.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "host/task_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "plugins/dnt/dnt.h"
#include "wz/dnt/control.h"
#include "wz/dnt/events.h"
#include "wz/dnt/information.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wz::host {

struct DntHostParts
{
    DntEngine* engine = nullptr;
    DntSiteClassifier* classifier = nullptr;
    TextConverter* converter = nullptr;
    TrackingBlockEvents* trackingBlockEvents = nullptr;
    // Each null to leave it out.
    NotTrackingEvents* notTrackingEvents = nullptr;
    DntPlugin* plugin = nullptr;
    ParentPages* parentPages = nullptr;
    // The names and addresses that the IP resolver looks up.
    DnsTable dns;
    std::uint32_t processingMode = 2;
    // Where Do Not Track left out is traced.
    oxa::ITracer* tracer = nullptr;
};

class DntServices
{
public:
    // On failure `services` is left as it was and `reason` says in one line which step failed and
    // how; the components published before that step stay in the locator, and the task does not
    // run.
    static oxa::result_t Offer(const Module& module, ServiceLocator& locator, const DntHostParts& host,
                               TaskManager& taskManager, std::unique_ptr<DntServices>& services, std::string& reason);

    DntServices(const DntServices&) = delete;
    DntServices& operator=(const DntServices&) = delete;
    // Stops the task, then lets the components go.
    ~DntServices();

    // Whether the module serves Do Not Track; the components below are null when it does not.
    bool Offered() const noexcept
    {
        return m_task != nullptr;
    }
    // The control of the running task.
    app_core::task_manager::IHostTaskControl* Task() const noexcept
    {
        return m_task.Get();
    }
    wz::dnt_facade::IDntFacade* Facade() const noexcept
    {
        return m_facade.Get();
    }
    plugins::dnt::IDntSiteBlockingStatus* SiteBlockingStatus() const noexcept
    {
        return m_siteStatus.Get();
    }
    // Where the host subscribes to tracking-block events.
    wz::dnt::ITrackingBlockEventsSubscription* Events() const noexcept
    {
        return m_events.Get();
    }
    wz::dnt::IDntInformation* Information() const noexcept
    {
        return m_information.Get();
    }
    plugins::dnt::IDntControl* Control() const noexcept
    {
        return m_control.Get();
    }
    wz::dnt_engine::IIpResolver* IpResolver() const noexcept
    {
        return m_ipResolver.Get();
    }
    DnsServices& Dns() const noexcept
    {
        return *m_dns;
    }

private:
    explicit DntServices(std::unique_ptr<DnsServices> dns);

    std::unique_ptr<DnsServices> m_dns;
    oxa::objptr_t<wz::dnt_facade::IDntFacade> m_facade;
    oxa::objptr_t<plugins::dnt::IDntSiteBlockingStatus> m_siteStatus;
    oxa::objptr_t<wz::dnt::IDntEventDispatcher> m_dispatcher;
    oxa::objptr_t<wz::dnt::ITrackingBlockEventsSubscription> m_events;
    oxa::objptr_t<wz::dnt::IDntInformation> m_information;
    oxa::objptr_t<wz::dnt::IDntTaskStateChangedEvent> m_taskState;
    oxa::objptr_t<plugins::dnt::IDntControl> m_control;
    oxa::objptr_t<wz::dnt_engine::IIpResolver> m_ipResolver;
    oxa::objptr_t<app_core::task_manager::IHostTaskControl> m_task;
};

} // namespace wz::host
