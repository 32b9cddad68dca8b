// The Do Not Track components that the host creates through the feature's class sub-list and
// publishes: the control of plugins/dnt/dnt.h (class 0xE0D45F16), which edits the settings that the
// host's task manager keeps for the task "DntTask", and the handler of the task-state changes that
// the control reports (class 0x045A9BA8), which sends them to the cloud statistics. The facade
// (class 0x312B3D56) is served by the same sub-list. Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::dnt {

inline constexpr oxa::clsid_t DntTaskStateChangedEventHandlerClassId = 0x045A9BA8;
inline constexpr oxa::clsid_t DntControlClassId = 0xE0D45F16;

struct IDntTaskStateChangedEvent : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x250A23D7;

    // Slot 3.
    virtual oxa::result_t OnDntTaskStarted() noexcept = 0;
    // Slot 4.
    virtual oxa::result_t OnDntTaskStopped() noexcept = 0;
};

} // namespace wz::dnt
