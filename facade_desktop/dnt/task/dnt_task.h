// The Do Not Track task behind class 0x4AF775C4 (wz/dnt/task.h). While it runs it holds the
// facade, keeps it configured from the task's settings, and keeps one registration of its request,
// response and TLS filters with the host's pipeline, made over a session factory of the facade; it
// tells the optional browser plug-in what is blocked and the cloud what the user changed. Every
// settings change on a running task reaches the facade and is followed by a new registration.
//
// The host's task manager makes Construct, SetSettings, Start and Stop one at a time, so nothing
// here is locked. The filters run on pipeline threads and see only what they were made with; a
// new set is made at every registration.
#pragma once

#include "app_core/task_manager/task.h"
#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "plugins/dnt/dnt.h"
#include "pnx/statistics_sender.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_settings.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <memory>

namespace wz::dnt {

class DntTask : public ITaskConstruct,
                public ITaskSettings,
                public app_core::task_manager::task::ITask,
                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ITaskConstruct, ITaskSettings, app_core::task_manager::task::ITask>;

    // Takes nothing beyond the framework's services: Start takes what the task needs.
    explicit DntTask(oxa::IServiceLocator* locator);

    // A null record answers 0x80000072.
    oxa::result_t Construct(const DntTaskSettings* settings) noexcept override;

    // A running task pushes the settings to the facade and registers anew. When that fails, the
    // settings in force before go back to the task and the facade, with a registration of their
    // own, and the call answers the first failure; nothing is reported.
    oxa::result_t SetSettings(const DntTaskSettings* settings) noexcept override;
    oxa::result_t Reserved4() noexcept override;

    // Each Start takes the services anew and registers anew; the new registration stands before the
    // one it replaces goes. A failed Start keeps what the task held before it.
    oxa::result_t Start() noexcept override;
    // Harmless on a task that does not run.
    oxa::result_t Stop() noexcept override;
    oxa::result_t Reserved5() noexcept override;
    oxa::result_t Reserved6() noexcept override;

private:
    using Registration = traffic_processing::protocollers::http::pipeline::ScopedFilterRegistrator2;

    bool Running() const noexcept;
    void PushPluginSettings(plugins::dnt::IDntPluginControl* control) const;
    void PushFacadeSettings(dnt_facade::IDntFacade& facade) const;
    // A new registration over a new session factory of `facade`, from the current settings.
    std::unique_ptr<Registration> Register(dnt_facade::IDntFacade& facade) const;
    void Install(std::unique_ptr<Registration> registration);
    void Unregister();
    // The settings `previous` in force again, after a change that the facade or the pipeline
    // refused; what fails here too is traced and left.
    void Restore(const DntTaskSettings& previous) noexcept;
    void ReportChanges(const DntTaskSettings& previous) const;

    DntTaskSettings m_settings;
    // Held exactly while the task runs.
    oxa::objptr_t<dnt_facade::IDntFacade> m_facade;
    oxa::objptr_t<pnx::IStatisticsSender> m_statisticsSender;
    // Null while the task does not run, and on a host without a plug-in.
    oxa::objptr_t<plugins::dnt::IDntPluginControl> m_pluginControl;
    // Declared last, so that a task destroyed while registered unregisters before it lets go of
    // anything else.
    std::unique_ptr<Registration> m_registration;
};

} // namespace wz::dnt
