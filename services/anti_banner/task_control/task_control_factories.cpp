/*
 * Gathers the components of task control into one list of class ids, from which the factory for a
 * requested id is handed out; a new component can be created through it only once it has an entry
 * there.
 */
#include "services/anti_banner/task_control/task_control_factories.h"

#include "internal/oxa/object_base.h"
#include "services/anti_banner/task_control/anti_banner_control.h"
#include "services/anti_banner/task_control/anti_banner_events_subscription.h"
#include "services/anti_banner/task_control/anti_banner_information.h"
#include "services/anti_banner/task_control/settings_upgrader.h"
#include "services/anti_banner/task_control/site_blocking_status.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"

namespace wz::anti_banner {

// The answer of oxa::GetSubListFactory goes back unchanged, also for an id that is not listed.
// Each entry ties an id to a type by hand, so keep the pairs matched.
oxa::result_t GetTaskControlFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    return oxa::GetSubListFactory(locator, classId, factory,
                                  oxa::ServedClass<AntiBannerControl>{AntiBannerControlClassId},
                                  oxa::ServedClass<AntiBannerInformation>{AntiBannerInformationClassId},
                                  oxa::ServedClass<AntiBannerEventsSubscription>{AntiBannerEventsSubscriptionClassId},
                                  oxa::ServedClass<AntiBannerSiteBlockingStatus>{AntiBannerSiteBlockingStatusClassId},
                                  oxa::ServedClass<SettingsUpgrader>{SettingsUpgraderClassId});
}

} // namespace wz::anti_banner
