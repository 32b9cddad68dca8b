// The component behind class 0x3FF67BEC (wz/anti_banner/task_drovan_settings_converter.h): the
// anti-banner task settings between the module's records and the drovan structures of the host's
// older framework, field by field. Building it makes the host's drovan root the module's. Any
// thread; the host hands it one structure and one record at a time.
#pragma once

#include "internal/oxa/object_base.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"

namespace wz::anti_banner {

class TaskDrovanSettingsConverter : public ITaskDrovanSettingsConverter,
                                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ITaskDrovanSettingsConverter>;

    // A locator without the drovan root provider throws oxa::CheckResultFailedException.
    explicit TaskDrovanSettingsConverter(oxa::IServiceLocator* locator);

    oxa::result_t ConvertFromDrovan(const ::drovan::cDrAntiBannerTaskSettings* source,
                                    TaskSettings* target) noexcept override;
    oxa::result_t ConvertToDrovan(const TaskSettings* source,
                                  ::drovan::cDrAntiBannerTaskSettings* target) noexcept override;
};

} // namespace wz::anti_banner
