// The anti-banner task settings in the drovan form of the host's older framework, and back: the
// host creates the converter (class 0x3FF67BEC) whenever the task's settings travel in that form.
// The settings upgrader (class 0xBA77D801, app_core/facade/settings_upgrade.h) moves the settings
// of an older profile into the host's settings store once. Both build their drovan strings and
// lists on the heap of the host's drovan root. Any thread; a structure and a record are used by
// one thread at a time.
#pragma once

#include "drovan/settings.h"
#include "oxa/object.h"
#include "wz/anti_banner/task_settings.h"

namespace wz::anti_banner {

inline constexpr oxa::clsid_t TaskDrovanSettingsConverterClassId = 0x3FF67BEC;
inline constexpr oxa::clsid_t SettingsUpgraderClassId = 0xBA77D801;
// The profile of the older product version that held the anti-banner settings.
inline constexpr const char* OldProfileName = "AdBlocker";

struct ITaskDrovanSettingsConverter : oxa::IObject
{
    // The number of TaskSettings.
    static constexpr oxa::iid_t Iid = 0x5B226435;

    // Slot 3: `source` into `target`. The default user's list entries are appended to those that
    // `target` holds; its users are replaced. A user whose text is no SID fails the call, with
    // the users before it converted.
    virtual oxa::result_t ConvertFromDrovan(const ::drovan::cDrAntiBannerTaskSettings* source,
                                            TaskSettings* target) noexcept = 0;
    // Slot 4: `source` into `target`, as ConvertFromDrovan does the other way, each user's SID in
    // its string form. The users are replaced all at once or not at all: a SID without a string
    // form fails the call and keeps them. Every list gets all of its entries or none; one that the
    // drovan heap cannot hold whole fails the call with 0x80000041.
    virtual oxa::result_t ConvertToDrovan(const TaskSettings* source,
                                          ::drovan::cDrAntiBannerTaskSettings* target) noexcept = 0;
};

} // namespace wz::anti_banner
