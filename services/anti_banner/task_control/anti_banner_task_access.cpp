/*
 * Finds the task's control object by name and builds the copy of its settings from that object.
 */
#include "services/anti_banner/task_control/anti_banner_task_access.h"

namespace wz::anti_banner {

helpers::TaskSettingsCopy<TaskSettings> ReadAntiBannerTaskSettings(oxa::IServiceLocator* locator)
{
    const auto control = helpers::GetTaskControl(locator, AntiBannerTaskName);
    return helpers::TaskSettingsCopy<TaskSettings>(*control);
}

} // namespace wz::anti_banner
