// The component behind class 0xBA77D801 (wz/anti_banner/task_drovan_settings_converter.h): moves
// the anti-banner settings of an older profile, "AdBlocker" in the host's drovan settings store,
// into the host's settings store under "AntiBannerTask". The new store is written only once every
// user of the old profile has converted. Building it makes the host's drovan root the module's.
// Any thread.
#pragma once

#include "app_core/facade/settings_upgrade.h"
#include "internal/oxa/object_base.h"

namespace wz::anti_banner {

class SettingsUpgrader : public app_core::facade::upgrade::ISettingsUpgrader,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_core::facade::upgrade::ISettingsUpgrader>;

    // A locator without the drovan root provider throws oxa::CheckResultFailedException.
    explicit SettingsUpgrader(oxa::IServiceLocator* locator);

    oxa::result_t Upgrade(oxa::IObject* reserved1, oxa::IObject* oldStorage, oxa::IObject* reserved3,
                          app_core::facade::upgrade::ISettingsStorage* newStorage) noexcept override;
};

} // namespace wz::anti_banner
