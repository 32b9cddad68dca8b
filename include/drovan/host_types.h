// Structures of the host's drovan framework that the module only reads: the per-user items of an
// older per-user settings form (cTaskSettingsPerUser, settings.h), the anti-banner settings such
// an item holds, and the object that protection settings may hold (detection.h). The host builds
// them; the module copies, reads and destroys them, one thread at a time.
#pragma once

#include "drovan/detection.h"
#include "drovan/list.h"
#include "drovan/object_ptr.h"
#include "drovan/serializable.h"
#include "drovan/settings.h"
#include "drovan/string.h"
#include "drovan/types.h"

#include <cstddef>
#include <cstdint>
#include <tuple>

namespace drovan {

#pragma pack(push, 4)

// One user's entry of a cTaskSettingsPerUser.
struct cPerUserSettingsItem : Structure<cPerUserSettingsItem, cSerializable, PerUserSettingsItemTypeId>
{
    // Empty or ".DEFAULT" for the default user, else the user's SID in its string form.
    cDrString16 userName;
    // Of the type that the holder's GetUserSettingsTypeId names.
    OwnedObject settings;

    static constexpr auto Fields()
    {
        return std::tuple{&cPerUserSettingsItem::userName, &cPerUserSettingsItem::settings};
    }
};

// The anti-banner settings of one user in an older profile (cAntibannerTaskSettings).
struct cAntibannerUserSettings : Structure<cAntibannerUserSettings, cSerializable, AntibannerUserSettingsTypeId>
{
    std::uint32_t enabled = 0;
    cDrList<cEnabledStrItem> whiteList;
    cDrList<cEnabledStrItem> blackList;

    static constexpr auto Fields()
    {
        return std::tuple{&cAntibannerUserSettings::enabled, &cAntibannerUserSettings::whiteList,
                          &cAntibannerUserSettings::blackList};
    }
};

// The object that cProtectionSettings may hold; the module reads nothing of it.
struct cProtectionObject : Structure<cProtectionObject, cSerializable, ProtectionObjectTypeId>
{
    static constexpr auto Fields()
    {
        return std::tuple{};
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(cPerUserSettingsItem) == 24);
static_assert(offsetof(cPerUserSettingsItem, userName) == 8);
static_assert(offsetof(cPerUserSettingsItem, settings) == 20);

static_assert(sizeof(cAntibannerUserSettings) == 36);
static_assert(offsetof(cAntibannerUserSettings, enabled) == 8);
static_assert(offsetof(cAntibannerUserSettings, whiteList) == 12);
static_assert(offsetof(cAntibannerUserSettings, blackList) == 24);

static_assert(sizeof(cProtectionObject) == 8);
#pragma GCC diagnostic pop
#endif

} // namespace drovan
