// The class-table entry of the anti-banner control classes (class IDs in wz/anti_banner/control.h
// and wz/anti_banner/task_drovan_settings_converter.h). Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::anti_banner {

// For the class ID of AntiBannerControl, AntiBannerInformation, AntiBannerEventsSubscription,
// AntiBannerSiteBlockingStatus or SettingsUpgrader (tested in this order): a new class factory in
// `factory`, with the caller's only reference. Any other class ID answers 0x80000043 with
// `factory` null.
oxa::result_t GetTaskControlFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory);

} // namespace wz::anti_banner
