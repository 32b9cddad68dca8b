// The settings of the anti-banner task: the settings of each user that has their own, keyed by
// the user's SID, and those of every other user. The host keeps them in its task manager under
// the task's name and hands them to the task; the request path reads the same records. Plain
// serializable values: each copy is its owner's, one thread at a time.
#pragma once

#include "oxa/serialization.h"
#include "oxa/vector.h"
#include "wz/enabled_string16.h"

namespace wz::anti_banner {

// What anti-banner does for one user.
struct TaskUserSettings
{
    static constexpr oxa::type_id_t TypeId = 0x26D37634;

    // Anti-banner is on for the user.
    bool enabled = true;
    bool useDomainWhiteList = true;
    // Domains whose pages are not filtered.
    oxa::types::vector_t<EnabledString16> domainWhiteList;
    // Partner sites are not filtered.
    bool usePartnersWhiteList = true;
    bool useRequestUrlMaskWhiteList = true;
    // URL masks that are never blocked.
    oxa::types::vector_t<EnabledString16> requestUrlMaskWhiteList;
    bool useRequestUrlMaskBlackList = true;
    // URL masks that are always blocked.
    oxa::types::vector_t<EnabledString16> requestUrlMaskBlackList;

    friend bool operator==(const TaskUserSettings&, const TaskUserSettings&) = default;
};

// The settings of one user who has their own.
struct TaskPerUserSettings
{
    static constexpr oxa::type_id_t TypeId = 0x6873253C;

    // The user's SID in its binary form.
    oxa::bytes_t user;
    TaskUserSettings settings;

    friend bool operator==(const TaskPerUserSettings&, const TaskPerUserSettings&) = default;
};

struct TaskSettings
{
    static constexpr oxa::type_id_t TypeId = 0x5B226435;

    // At most one entry per SID counts: the first.
    oxa::types::vector_t<TaskPerUserSettings> usersSettings;
    // For every user without an entry.
    TaskUserSettings defaultUserSettings;

    friend bool operator==(const TaskSettings&, const TaskSettings&) = default;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(TaskUserSettings) == 60);
static_assert(sizeof(TaskPerUserSettings) == 76);
static_assert(sizeof(TaskSettings) == 76);
#endif

} // namespace wz::anti_banner
