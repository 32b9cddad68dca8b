// The host's task manager: every task by name, with the settings record that the host keeps for
// it, the task object once the host has made one, and the user's choice (Enable and Disable).
//
// A task is added with its settings; the host attaches the task object when it has made it. A
// control's Start and Stop call the task's own, and only a successful Start makes the task run.
// GetSettings hands out a copy of the kept record; SetSettings takes a record of the same type,
// hands it to the running task through the task's settings callback (the feature's own settings
// interface, which the host knows by the feature) and keeps it once the task took it. Settings
// written while the task does not run are kept and reach it just before its next Start, which
// fails with the callback's code when the task refuses them. Start, Stop and SetSettings of
// one task reach the task one at a time, in the order they came, since a task relies on that; the
// lock that orders them is held while the task runs them, so a task must not call its own control
// from them. Unknown names are 0x8000004C; a missing argument 0x80000046, a record of another
// type 0x80000046.
//
// Start without a task object answers 0x8000006B: the host has nothing to start. Tests can make a
// step of one task fail with a code, and read what the task manager was asked. The task manager
// is the host's and never deletes itself; a control keeps its task's entry, not the manager. Any
// thread.
#pragma once

#include "app_core/task_manager/task.h"
#include "app_core/task_manager/task_manager.h"
#include "host/host_object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wz::host {

// The steps of a task control, as the tests make them fail and read them.
enum class TaskControlStep : std::uint8_t
{
    Start,
    Stop,
    Enable,
    Disable,
    GetSettings,
    SetSettings,
};

// One call of a task control: its step, and the value of Enable or Disable (0 otherwise).
struct TaskControlCall
{
    TaskControlStep step = TaskControlStep::Start;
    std::uint32_t value = 0;

    friend bool operator==(const TaskControlCall&, const TaskControlCall&) = default;
};

class TaskManager final : public HostObject<app_core::task_manager::ITaskManager>
{
public:
    // Hands a running task new settings, through the feature's settings interface; its code is
    // SetSettings's.
    using SettingsCallback = std::function<oxa::result_t(const oxa::SerObjView& settings)>;

    TaskManager();
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Adds the task `name`, which keeps a copy of `settings` (made with its allocator). A name that
    // is taken, or settings without a record, throw std::invalid_argument.
    void AddTask(const std::string& name, const oxa::SerObjView& settings);
    // The task object of `name`, made with the settings kept now, with the callback that gives it
    // new settings; it replaces an earlier one, which counts as stopped.
    void AttachTask(const std::string& name, oxa::objptr_t<app_core::task_manager::task::ITask> task,
                    SettingsCallback applySettings);
    // Lets go of every task, its object and its settings, as the host does before it unloads the
    // module; the tasks should be stopped first. Controls handed out keep their task's entry.
    void Clear();

    // A copy of the settings kept for `name`.
    oxa::SerObjHolder Settings(const std::string& name) const;
    bool Running(const std::string& name) const;
    // What the last Enable or Disable chose; true at first.
    bool Enabled(const std::string& name) const;
    // The calls of the controls of `name`, in order, failed ones included.
    std::vector<TaskControlCall> Calls(const std::string& name) const;
    // `step` of the task `name` answers `code` from now on and changes nothing; 0 makes it work
    // again.
    void Fail(const std::string& name, TaskControlStep step, oxa::result_t code);

    oxa::result_t GetTaskControl(const oxa::string8_t& name,
                                 app_core::task_manager::IHostTaskControl** control) noexcept override;

    struct Entry;

private:
    std::shared_ptr<Entry> Find(const std::string& name) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> m_tasks;
};

} // namespace wz::host
