// The Do Not Track task (class 0x4AF775C4): the entry of the feature. The host's task manager
// creates it, hands it its settings (task_settings.h) and starts and stops it through
// app_core/task_manager/task.h. While it runs, it keeps the facade (wz/dnt_facade/dnt_facade.h)
// configured and its request, response and TLS filters registered with the host's pipeline, and
// reports settings changes to the cloud statistics. The task manager makes the calls one at a
// time; the filters work on the pipeline's threads.
#pragma once

#include "oxa/object.h"
#include "wz/dnt/task_settings.h"

#include <string_view>

namespace wz::dnt {

inline constexpr oxa::clsid_t DntTaskClassId = 0x4AF775C4;
// The name under which the host's task manager knows the task.
inline constexpr std::string_view DntTaskName = "DntTask";

struct ITaskConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x154F3914;

    // Slot 3: the settings to start with. The record stays the caller's.
    virtual oxa::result_t Construct(const DntTaskSettings* settings) noexcept = 0;
};

struct ITaskSettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x80D40B66;

    // Slot 3: new settings; a running task applies them at once, a stopped one at its next start.
    virtual oxa::result_t SetSettings(const DntTaskSettings* settings) noexcept = 0;
    // Slot 4: the task offers it not; 0x80000043.
    virtual oxa::result_t Reserved4() noexcept = 0;
};

} // namespace wz::dnt
