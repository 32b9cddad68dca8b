#include "host/task_manager.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"

#include <stdexcept>
#include <utility>

namespace wz::host {

namespace task = app_core::task_manager::task;

struct TaskManager::Entry
{
    // Orders Start, Stop and SetSettings towards the task; taken before `state`.
    std::mutex order;
    mutable std::mutex state;
    oxa::SerObjHolder settings;
    oxa::objptr_t<task::ITask> task;
    SettingsCallback applySettings;
    bool running = false;
    // Whether the task object has the kept settings.
    bool delivered = true;
    bool enabled = true;
    std::map<TaskControlStep, oxa::result_t> failures;
    std::vector<TaskControlCall> calls;

    // Records the call; the failure that the step is told to answer, or 0. Call with `state` held.
    oxa::result_t Admit(TaskControlStep step, std::uint32_t value = 0)
    {
        calls.push_back({step, value});
        const auto failure = failures.find(step);
        return failure == failures.end() ? oxa::result::Ok : failure->second;
    }
};

namespace {

using Entry = TaskManager::Entry;

class TaskControl : public app_core::task_manager::IHostTaskControl,
                    public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_core::task_manager::IHostTaskControl>;

    explicit TaskControl(std::shared_ptr<Entry> entry) : m_entry(std::move(entry))
    {}

    oxa::result_t Start() noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard order(m_entry->order);
            oxa::objptr_t<task::ITask> started;
            TaskManager::SettingsCallback apply;
            oxa::SerObjHolder pending;
            {
                const std::lock_guard state(m_entry->state);
                if (const oxa::result_t failure = m_entry->Admit(TaskControlStep::Start); oxa::Failed(failure)) {
                    return failure;
                }
                if (!m_entry->task) {
                    return oxa::result::NotInitialized;
                }
                started = m_entry->task;
                if (!m_entry->delivered && m_entry->applySettings) {
                    apply = m_entry->applySettings;
                    pending.Assign(m_entry->settings);
                }
            }
            if (apply) {
                if (const oxa::result_t applied = apply(pending.View()); oxa::Failed(applied)) {
                    return applied;
                }
                const std::lock_guard state(m_entry->state);
                m_entry->delivered = true;
            }
            const oxa::result_t code = started->Start();
            if (oxa::Succeeded(code)) {
                const std::lock_guard state(m_entry->state);
                m_entry->running = true;
            }
            return code;
        });
    }

    oxa::result_t Stop() noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard order(m_entry->order);
            oxa::objptr_t<task::ITask> stopped;
            {
                const std::lock_guard state(m_entry->state);
                if (const oxa::result_t failure = m_entry->Admit(TaskControlStep::Stop); oxa::Failed(failure)) {
                    return failure;
                }
                // A task that was never made runs nothing.
                if (!m_entry->task) {
                    return oxa::result::Ok;
                }
                stopped = m_entry->task;
            }
            const oxa::result_t code = stopped->Stop();
            if (oxa::Succeeded(code)) {
                const std::lock_guard state(m_entry->state);
                m_entry->running = false;
            }
            return code;
        });
    }

    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t Enable(std::uint32_t persist) noexcept override
    {
        return Choose(TaskControlStep::Enable, persist, true);
    }

    oxa::result_t Disable(std::uint32_t persist) noexcept override
    {
        return Choose(TaskControlStep::Disable, persist, false);
    }

    oxa::result_t GetSettings(oxa::SerObjHolder* settings) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard state(m_entry->state);
            if (const oxa::result_t failure = m_entry->Admit(TaskControlStep::GetSettings); oxa::Failed(failure)) {
                return failure;
            }
            if (settings == nullptr) {
                return oxa::result::InvalidArgument;
            }
            settings->Assign(m_entry->settings);
            return oxa::result::Ok;
        });
    }

    oxa::result_t SetSettings(const oxa::SerObjHolder* settings) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard order(m_entry->order);
            TaskManager::SettingsCallback apply;
            oxa::SerObjHolder copy;
            {
                const std::lock_guard state(m_entry->state);
                if (const oxa::result_t failure = m_entry->Admit(TaskControlStep::SetSettings); oxa::Failed(failure)) {
                    return failure;
                }
                // A cleared task keeps no settings to compare with.
                if (m_entry->settings.Object() == nullptr) {
                    return oxa::result::InvalidState;
                }
                if (settings == nullptr || settings->Object() == nullptr ||
                    settings->Descriptor()->typeId != m_entry->settings.Descriptor()->typeId) {
                    return oxa::result::InvalidArgument;
                }
                copy.Assign(*settings, m_entry->settings.AllocatorService());
                if (m_entry->running) {
                    apply = m_entry->applySettings;
                }
            }
            if (apply) {
                if (const oxa::result_t applied = apply(copy.View()); oxa::Failed(applied)) {
                    return applied;
                }
            }
            const std::lock_guard state(m_entry->state);
            m_entry->settings = std::move(copy);
            m_entry->delivered = static_cast<bool>(apply);
            return oxa::result::Ok;
        });
    }

private:
    oxa::result_t Choose(TaskControlStep step, std::uint32_t persist, bool enabled) noexcept
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard state(m_entry->state);
            if (const oxa::result_t failure = m_entry->Admit(step, persist); oxa::Failed(failure)) {
                return failure;
            }
            m_entry->enabled = enabled;
            return oxa::result::Ok;
        });
    }

    const std::shared_ptr<Entry> m_entry;
};

} // namespace

TaskManager::TaskManager() = default;

TaskManager::~TaskManager() = default;

void TaskManager::AddTask(const std::string& name, const oxa::SerObjView& settings)
{
    if (settings.object == nullptr || settings.descriptor == nullptr) {
        throw std::invalid_argument("a task needs its settings");
    }
    auto entry = std::make_shared<Entry>();
    entry->settings.Assign(settings);
    const std::lock_guard lock(m_mutex);
    if (!m_tasks.emplace(name, std::move(entry)).second) {
        throw std::invalid_argument("the task " + name + " is there already");
    }
}

void TaskManager::AttachTask(const std::string& name, oxa::objptr_t<task::ITask> task, SettingsCallback applySettings)
{
    const auto entry = Find(name);
    const std::lock_guard order(entry->order);
    const std::lock_guard state(entry->state);
    entry->task = std::move(task);
    entry->applySettings = std::move(applySettings);
    entry->running = false;
    entry->delivered = true;
}

void TaskManager::Clear()
{
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> tasks;
    {
        const std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    // The tasks go outside the lock: the module's objects may call back into the host as they go.
    for (auto& [name, entry] : tasks) {
        oxa::objptr_t<task::ITask> released;
        oxa::SerObjHolder settings;
        {
            const std::lock_guard order(entry->order);
            const std::lock_guard state(entry->state);
            released = std::move(entry->task);
            entry->applySettings = {};
            entry->running = false;
            settings = std::move(entry->settings);
        }
    }
}

oxa::SerObjHolder TaskManager::Settings(const std::string& name) const
{
    const auto entry = Find(name);
    oxa::SerObjHolder copy;
    const std::lock_guard state(entry->state);
    copy.Assign(entry->settings);
    return copy;
}

bool TaskManager::Running(const std::string& name) const
{
    const auto entry = Find(name);
    const std::lock_guard state(entry->state);
    return entry->running;
}

bool TaskManager::Enabled(const std::string& name) const
{
    const auto entry = Find(name);
    const std::lock_guard state(entry->state);
    return entry->enabled;
}

std::vector<TaskControlCall> TaskManager::Calls(const std::string& name) const
{
    const auto entry = Find(name);
    const std::lock_guard state(entry->state);
    return entry->calls;
}

void TaskManager::Fail(const std::string& name, TaskControlStep step, oxa::result_t code)
{
    const auto entry = Find(name);
    const std::lock_guard state(entry->state);
    if (code == oxa::result::Ok) {
        entry->failures.erase(step);
    } else {
        entry->failures[step] = code;
    }
}

oxa::result_t TaskManager::GetTaskControl(const oxa::string8_t& name,
                                          app_core::task_manager::IHostTaskControl** control) noexcept
{
    if (control == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *control = nullptr;
    return oxa::AtBoundarySilently([&] {
        std::shared_ptr<Entry> entry;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_tasks.find(name.view());
            if (found == m_tasks.end()) {
                return oxa::result::NotFound;
            }
            entry = found->second;
        }
        oxa::Object<TaskControl, oxa::SimpleObjectFactory>* created = nullptr;
        const oxa::result_t code = oxa::CreateSimpleObject<TaskControl>(nullptr, &created, std::move(entry));
        if (oxa::Succeeded(code)) {
            *control = created;
        }
        return code;
    });
}

std::shared_ptr<TaskManager::Entry> TaskManager::Find(const std::string& name) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_tasks.find(name);
    if (found == m_tasks.end()) {
        throw std::invalid_argument("no task " + name);
    }
    return found->second;
}

} // namespace wz::host
