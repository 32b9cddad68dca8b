// The host's task manager, as components that are not the task itself reach a task: by its name,
// through the task's control. The task manager keeps each task's settings, whether the task runs
// or not, and hands every settings change on to the running task itself. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

#include <cstdint>

namespace app_core::task_manager {

// The host's handle on one task. It is handed out by ITaskManager and never looked up.
struct IHostTaskControl : oxa::IObject
{
    // Slot 3: starts the task now.
    virtual oxa::result_t Start() noexcept = 0;
    // Slot 4: stops the task now.
    virtual oxa::result_t Stop() noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: the user wants the task on: the host starts it again when it starts itself. With
    // `persist` 1 (the module's only value) the choice is kept across the host's restarts.
    virtual oxa::result_t Enable(std::uint32_t persist) noexcept = 0;
    // Slot 7: the user wants the task off; `persist` as for Enable.
    virtual oxa::result_t Disable(std::uint32_t persist) noexcept = 0;
    // Slot 8: a copy of the task's settings record, with its descriptor, into `settings`.
    virtual oxa::result_t GetSettings(oxa::SerObjHolder* settings) noexcept = 0;
    // Slot 9: `settings` (a record of the task's settings type) replaces the task's settings and
    // reaches the task when it runs. The holder stays the caller's.
    virtual oxa::result_t SetSettings(const oxa::SerObjHolder* settings) noexcept = 0;
};

struct ITaskManager : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF01499A6;

    // Slot 3: the control of the task called `name`, with one reference for the caller;
    // 0x8000004C for a name that the host does not know.
    virtual oxa::result_t GetTaskControl(const oxa::string8_t& name, IHostTaskControl** control) noexcept = 0;
};

} // namespace app_core::task_manager
