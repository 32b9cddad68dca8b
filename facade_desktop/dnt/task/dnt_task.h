// The Do Not Track task behind class 0x4AF775C4 (wz/dnt/task.h). While it runs it holds the
// facade, keeps it configured from the task's settings, and keeps one registration of its request,
// response and TLS filters with the host's pipeline, made over a session factory of the facade; it
// tells the optional browser plug-in what is blocked and the cloud what the user changed. Every
// settings change on a running task reaches the facade and is followed by a new registration.
//
// The host's task manager makes Construct, SetSettings, Start and Stop one at a time
// (internal/helpers/task/registered_task.h). The filters run on pipeline threads and see only what
// they were made with; a new set is made at every registration.
#pragma once

#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/helpers/task/registered_task.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "plugins/dnt/dnt.h"
#include "pnx/statistics_sender.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_settings.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <memory>

namespace wz::dnt {

class DntTask
    : public helpers::RegisteredTask<ITaskConstruct, ITaskSettings, DntTaskSettings,
                                     traffic_processing::protocollers::http::pipeline::ScopedFilterRegistrator2>
{
public:
    using Registration = traffic_processing::protocollers::http::pipeline::ScopedFilterRegistrator2;

    // Takes nothing beyond the framework's services: Start takes what the task needs.
    explicit DntTask(oxa::IServiceLocator* locator);

    // A running task pushes the settings to the facade and registers anew. When that fails, the
    // settings in force before go back to the task and the facade, with a registration of their
    // own, and the call answers the first failure; nothing is reported.
    oxa::result_t SetSettings(const DntTaskSettings* settings) noexcept override;

private:
    // Each Start takes the services anew and registers anew; the new registration stands before the
    // one it replaces goes. A failed Start keeps what the task held before it.
    void StartFilters() override;
    // Harmless on a task that does not run.
    void StopFilters() override;
    std::unique_ptr<Registration> RegisterFilters(const DntTaskSettings& settings) override;

    bool Running() const noexcept;
    void PushPluginSettings(plugins::dnt::IDntPluginControl* control) const;
    void PushFacadeSettings(dnt_facade::IDntFacade& facade, const DntTaskSettings& settings) const;
    // A new registration over a new session factory of `facade`, from `settings`.
    std::unique_ptr<Registration> Register(dnt_facade::IDntFacade& facade, const DntTaskSettings& settings) const;
    void ReportChanges(const DntTaskSettings& previous) const;

    // Held exactly while the task runs.
    oxa::objptr_t<dnt_facade::IDntFacade> m_facade;
    oxa::objptr_t<pnx::IStatisticsSender> m_statisticsSender;
    // Null while the task does not run, and on a host without a plug-in.
    oxa::objptr_t<plugins::dnt::IDntPluginControl> m_pluginControl;
};

} // namespace wz::dnt
