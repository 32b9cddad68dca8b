// The anti-banner task (class 0x0D041686): the entry of the anti-banner feature. The host's task
// manager creates it, hands it its settings (wz/anti_banner/task_settings.h) and starts and stops
// it through app_core/task_manager/task.h. While it runs, the task's HTTP filter judges every
// request of the host's pipeline, together with a TLS filter that has the supported browsers'
// connections decoded. Each settings change reaches the running filter, and what changed in the
// users' lists is reported: request-URL masks that became active to the statistics client, domain
// white-list changes to the host's white-list change sink. The task manager makes the calls one
// at a time; the filter works on the pipeline's threads.
#pragma once

#include "oxa/object.h"
#include "wz/anti_banner/task_settings.h"

#include <cstdint>
#include <string_view>

namespace wz::anti_banner {

inline constexpr oxa::clsid_t AntiBannerTaskClassId = 0x0D041686;
// The filter ID under which the running task registers its HTTP filter with the host's pipeline.
inline constexpr std::uint32_t HttpFilterId = 0xBFC69ABE;
// The name under which the host's task manager and settings store know the task.
inline constexpr std::string_view AntiBannerTaskName = "AntiBannerTask";

struct ITaskConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0C604554;

    // Slot 3: the settings to start with; nothing is reported. The record stays the caller's.
    virtual oxa::result_t Construct(const TaskSettings* settings) noexcept = 0;
};

struct ITaskSettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC39E3AF0;

    // Slot 3: new settings, in any state of the task; a running task applies them at once, a
    // stopped one at its next start. A list change that cannot be reported fails the call and
    // keeps the settings in force. The record stays the caller's.
    virtual oxa::result_t SetSettings(const TaskSettings* settings) noexcept = 0;
    // Slot 4: the task offers it not; 0x80000043.
    virtual oxa::result_t Reserved4() noexcept = 0;
};

} // namespace wz::anti_banner
