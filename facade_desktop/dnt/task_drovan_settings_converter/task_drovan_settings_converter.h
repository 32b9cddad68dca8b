// The component behind class 0xCD905EF0 (wz/dnt/task_drovan_settings_converter.h): the Do Not
// Track task settings between the module's record and the drovan structure of the host's older
// framework, field by field. Building it makes the host's drovan root the module's. Any thread;
// the host hands it one structure and one record at a time.
#pragma once

#include "internal/oxa/object_base.h"
#include "wz/dnt/task_drovan_settings_converter.h"

namespace wz::dnt {

class DntTaskDrovanSettingsConverter : public IDntTaskDrovanSettingsConverter,
                                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntTaskDrovanSettingsConverter>;

    // A locator without the drovan root provider throws oxa::CheckResultFailedException.
    explicit DntTaskDrovanSettingsConverter(oxa::IServiceLocator* locator);

    oxa::result_t ConvertFromDrovan(const ::drovan::cDrDntTaskSettings* source,
                                    DntTaskSettings* target) noexcept override;
    oxa::result_t ConvertToDrovan(const DntTaskSettings* source,
                                  ::drovan::cDrDntTaskSettings* target) noexcept override;
};

} // namespace wz::dnt
