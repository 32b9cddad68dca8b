// The component behind class 0x3FF67BEC (wz/anti_banner/task_drovan_settings_converter.h): the
// anti-banner task settings between the module's records and the drovan structures of the host's
// older framework, field by field. Building it makes the host's drovan root the module's. Any
// thread; the host hands it one structure and one record at a time.
#pragma once

#include "drovan/settings.h"
#include "internal/helpers/drovan/settings_conversion.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"

namespace wz::anti_banner {

class TaskDrovanSettingsConverter
    : public helpers::drovan::DrovanSettingsConverter<ITaskDrovanSettingsConverter, TaskSettings,
                                                      ::drovan::cDrAntiBannerTaskSettings>
{
public:
    // A locator without the drovan root provider throws oxa::CheckResultFailedException.
    explicit TaskDrovanSettingsConverter(oxa::IServiceLocator* locator);

private:
    void Read(const ::drovan::cDrAntiBannerTaskSettings& drovan, TaskSettings& settings) const override;
    void Write(const TaskSettings& settings, ::drovan::cDrAntiBannerTaskSettings& drovan) const override;
};

} // namespace wz::anti_banner
