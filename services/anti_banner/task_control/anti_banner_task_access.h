// How the control classes reach the anti-banner task: through the host's task manager, by the
// task's name, never holding the task itself. Stateless; any thread.
#pragma once

#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/helpers/task/task_helper.h"
#include "oxa/object.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner/task_settings.h"

#include <string_view>
#include <utility>

namespace wz::anti_banner {

// A copy of the settings that the task manager holds for the task. Failures throw as
// helpers::GetTaskControl and helpers::ReadTaskSettings do.
helpers::TaskSettingsCopy<TaskSettings> ReadAntiBannerTaskSettings(oxa::IServiceLocator* locator);

// Changes the task's settings with `change(TaskSettings&)` and writes them back, under the lock
// that orders every edit of the task by this module; an exception of `change` writes nothing.
// Failures throw as helpers::EditTaskSettings does.
template <class Change>
void EditAntiBannerTaskSettings(oxa::IServiceLocator* locator, Change&& change)
{
    helpers::EditTaskSettings<TaskSettings>(locator, AntiBannerTaskName, [&](TaskSettings& settings) {
        std::forward<Change>(change)(settings);
        return true;
    });
}

} // namespace wz::anti_banner
