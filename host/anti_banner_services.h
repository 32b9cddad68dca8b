// What a host does to block advertising with the module.
//
// AntiBannerServices offers the module's anti-banner feature as a host does: through the module's
// factories it creates the partner list (class 0x914ADACF) and the rules provider factory
// (0x527BA452) and hands both the lists of the data folder's storage/ with SetStorage, since no
// session can be made without them; creates the filter factory provider (0x3AA8AFA4) and the
// events subscription (0x6083C261); and publishes all of them. It then adds the task
// "AntiBannerTask" to the host's task manager with the settings a host has on its first start
// after an update: the settings upgrader (0xBA77D801) moves an empty profile of the older version
// into the host's settings store, which gives every user the defaults in a record that carries
// the module's own descriptor. It creates the task (0x0D041686), constructs it with those
// settings, attaches it with the task's settings interface as the way new settings reach it, and
// starts it through its control, which registers the anti-banner filters with the host's pipeline
// until the task stops.
//
// The locator must serve the host's services that those components take: the module's URL and
// drovan services (ModuleServices), the statistics client and response provider that the features
// share (shared_feature_services.h), the task manager, the supported-process registry, the CSS
// blocking session factory and the anti-banner sinks among them. The task stops when the
// AntiBannerServices goes; the task manager keeps the task's entry until it is cleared. One
// thread drives it.
#pragma once

#include "host/module.h"
#include "host/service_locator.h"
#include "host/task_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/anti_banner/block_events.h"

#include <filesystem>
#include <memory>
#include <string>

namespace wz::host {

class AntiBannerServices
{
public:
    // On failure `services` is left as it was and `reason` says in one line which step failed and
    // how; the components published before that step stay in the locator, which holds them until
    // it goes, and the task does not run.
    static oxa::result_t Offer(const Module& module, ServiceLocator& locator, const std::filesystem::path& dataFolder,
                               TaskManager& taskManager, std::unique_ptr<AntiBannerServices>& services,
                               std::string& reason);

    AntiBannerServices(const AntiBannerServices&) = delete;
    AntiBannerServices& operator=(const AntiBannerServices&) = delete;
    ~AntiBannerServices();

    // The control of the running task.
    app_core::task_manager::IHostTaskControl& Task() const noexcept
    {
        return *m_task;
    }
    // Where the host subscribes to the task's block events.
    wz::anti_banner::IAntiBannerBlockEventsSubscription& Events() const noexcept
    {
        return *m_events;
    }

private:
    AntiBannerServices(oxa::objptr_t<app_core::task_manager::IHostTaskControl> task,
                       oxa::objptr_t<wz::anti_banner::IAntiBannerBlockEventsSubscription> events);

    oxa::objptr_t<app_core::task_manager::IHostTaskControl> m_task;
    oxa::objptr_t<wz::anti_banner::IAntiBannerBlockEventsSubscription> m_events;
};

} // namespace wz::host
