// The host of the Do Not Track control tests: the stand-in host's core services, task manager
// (with a task "DntTask" that starts and stops) and statistics sender, and a task-state sink that
// keeps what it is told and can be told to fail. The classes under test are made by their class
// factories, as the host makes them.
#pragma once

#include "app_core/task_manager/task.h"
#include "app_core/task_manager/task_manager.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/statistics_sender.h"
#include "host/task_manager.h"
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "pnx/stat/dnt_records.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "tests/support/switched_task.h"
#include "wz/dnt/control.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {

inline constexpr const char* TaskName = "DntTask";
static_assert(dnt::DntTaskName == TaskName);

enum class TaskState : std::uint8_t
{
    Started,
    Stopped,
};

// The task-state sink: the notifications in order, each answered with the code it was told.
class RecordingTaskStateSink final : public host::HostObject<dnt::IDntTaskStateChangedEvent>
{
public:
    oxa::result_t OnDntTaskStarted() noexcept override
    {
        return Keep(TaskState::Started);
    }
    oxa::result_t OnDntTaskStopped() noexcept override
    {
        return Keep(TaskState::Stopped);
    }

    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = code;
    }
    std::vector<TaskState> Received() const
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    oxa::result_t Keep(TaskState state) noexcept
    {
        const std::lock_guard lock(m_mutex);
        m_received.push_back(state);
        return m_answer;
    }

    mutable std::mutex m_mutex;
    std::vector<TaskState> m_received;
    oxa::result_t m_answer = oxa::result::Ok;
};

// The host services that the classes find in the locator; each is published unless the test
// leaves it out.
struct Published
{
    bool taskManager = true;
    bool taskStateSink = true;
    bool statistics = true;
};

struct ControlHost
{
    // Published in the locator, so declared before it.
    host::TaskManager tasks;
    wz::test::IdleTask task;
    RecordingTaskStateSink taskStates;
    host::StatisticsSender statistics;
    host::CoreServices core;
    const std::int32_t objectsAtStart = oxa::detail::ModuleObjectCount();

    explicit ControlHost(const dnt::DntTaskSettings& settings = {}, Published published = {})
        : ControlHost(oxa::ser::ViewOf(settings, nullptr), published)
    {}
    // A task whose settings are `settings`, of whatever type.
    ControlHost(const oxa::SerObjView& settings, Published published)
    {
        tasks.AddTask(TaskName, settings);
        tasks.AttachTask(TaskName, oxa::objptr_t<app_core::task_manager::task::ITask>(&task),
                         [](const oxa::SerObjView&) { return oxa::result::Ok; });
        if (published.taskManager) {
            core.locator.Publish<app_core::task_manager::ITaskManager>(&tasks);
        }
        if (published.taskStateSink) {
            core.locator.Publish<dnt::IDntTaskStateChangedEvent>(&taskStates);
        }
        if (published.statistics) {
            statistics.PublishIn(core.locator);
        }
    }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;
    ~ControlHost()
    {
        tasks.Clear();
    }

    // A new object of Class as I, made by its class factory; the code of a creation that fails.
    template <class Class, class I>
    oxa::result_t Create(oxa::objptr_t<I>& created)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        if (const oxa::result_t found = oxa::GetClassObjectFactory<Class>(&core.locator, factory.Receive());
            oxa::Failed(found)) {
            return found;
        }
        return factory->CreateInstance(&core.locator, I::Iid, created.ReceiveObject());
    }

    // The settings that the task manager keeps for the task.
    dnt::DntTaskSettings Kept() const
    {
        const oxa::SerObjHolder kept = tasks.Settings(TaskName);
        return *static_cast<const dnt::DntTaskSettings*>(kept.Object());
    }
    // How many times the settings were written.
    std::size_t Writes() const
    {
        const auto calls = tasks.Calls(TaskName);
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [](const host::TaskControlCall& call) {
                return call.step == host::TaskControlStep::SetSettings;
            }));
    }
    // The settings-change records sent so far, taken from the sender.
    std::vector<pnx::stat::dnt::DntSettingsChange> SentSettingsChanges()
    {
        std::vector<pnx::stat::dnt::DntSettingsChange> sent;
        for (const host::SentPacket& packet : statistics.TakeSent()) {
            EXPECT_EQ(packet.packet.Descriptor()->typeId, pnx::stat::dnt::DntSettingsChange::TypeId);
            sent.push_back(*static_cast<const pnx::stat::dnt::DntSettingsChange*>(packet.packet.Object()));
        }
        return sent;
    }
};

} // namespace wz::tests
