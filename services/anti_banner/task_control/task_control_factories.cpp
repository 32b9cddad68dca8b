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
namespace {

template <class Class>
struct Served
{
    oxa::clsid_t classId;
};

template <class Class, class... Others>
oxa::result_t FactoryOf(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory,
                        Served<Class> served, Served<Others>... others)
{
    if (classId == served.classId) {
        return oxa::GetClassObjectFactory<Class>(locator, factory);
    }
    if constexpr (sizeof...(Others) == 0) {
        *factory = nullptr;
        return oxa::result::NotImplemented;
    } else {
        return FactoryOf(locator, classId, factory, others...);
    }
}

} // namespace

oxa::result_t GetTaskControlFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    return FactoryOf(locator, classId, factory, Served<AntiBannerControl>{AntiBannerControlClassId},
                     Served<AntiBannerInformation>{AntiBannerInformationClassId},
                     Served<AntiBannerEventsSubscription>{AntiBannerEventsSubscriptionClassId},
                     Served<AntiBannerSiteBlockingStatus>{AntiBannerSiteBlockingStatusClassId},
                     Served<SettingsUpgrader>{SettingsUpgraderClassId});
}

} // namespace wz::anti_banner
