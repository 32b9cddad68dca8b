// The component behind class 0xCD905EF0 (wz/dnt/task_drovan_settings_converter.h): the Do Not
// Track task settings between the module's record and the drovan structure of the host's older
// framework, field by field. Building it makes the host's drovan root the module's. Any thread;
// the host hands it one structure and one record at a time.
#pragma once

#include "drovan/settings.h"
#include "internal/helpers/drovan/settings_conversion.h"
#include "wz/dnt/task_drovan_settings_converter.h"

namespace wz::dnt {

class DntTaskDrovanSettingsConverter
    : public helpers::drovan::DrovanSettingsConverter<IDntTaskDrovanSettingsConverter, DntTaskSettings,
                                                      ::drovan::cDrDntTaskSettings>
{
public:
    // A locator without the drovan root provider throws oxa::CheckResultFailedException.
    explicit DntTaskDrovanSettingsConverter(oxa::IServiceLocator* locator);

private:
    void Read(const ::drovan::cDrDntTaskSettings& drovan, DntTaskSettings& settings) const override;
    void Write(const DntTaskSettings& settings, ::drovan::cDrDntTaskSettings& drovan) const override;
};

} // namespace wz::dnt
