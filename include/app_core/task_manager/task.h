// A task: a feature that the host's task manager creates, configures and then starts and stops
// as one unit. The task manager owns it and makes its calls one at a time, from any of its
// threads.
#pragma once

#include "oxa/object.h"

namespace app_core::task_manager::task {

struct ITask : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA47BF9AF;

    // Slot 3: the task goes to work with the settings it holds.
    virtual oxa::result_t Start() noexcept = 0;
    // Slot 4: the task stops its work and lets go of what Start made; its settings stay.
    virtual oxa::result_t Stop() noexcept = 0;
    // Slots 5 and 6: no task of the module offers them; each answers 0x80000043.
    virtual oxa::result_t Reserved5() noexcept = 0;
    virtual oxa::result_t Reserved6() noexcept = 0;
};

} // namespace app_core::task_manager::task
