// Finding things in the anti-banner settings: the entry of a user, the settings that apply to a
// user, and the entry of a list with a given text. A user's entry is the first whose SID bytes are
// the user's, of the same length; a list entry is found by its text alone, whatever its flag.
// The functions keep no state; the records are the caller's, one thread at a time.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/enabled_string16.h"

namespace wz::anti_banner {

// Null when `user` has no entry.
TaskPerUserSettings* FindUserEntry(TaskSettings& settings, const oxa::bytes_t& user) noexcept;
const TaskPerUserSettings* FindUserEntry(const TaskSettings& settings, const oxa::bytes_t& user) noexcept;

// The settings of the entry of `user`, or the default user's when it has none.
const TaskUserSettings& UserSettingsOf(const TaskSettings& settings, const oxa::bytes_t& user) noexcept;

// The entry of `user`; a user without one gets it first, appended with a copy of the default
// user's settings. A copy that cannot be made throws std::bad_alloc and adds nothing.
TaskPerUserSettings& UserEntryFor(TaskSettings& settings, const oxa::bytes_t& user);

// The first entry of `list` whose text equals `value` unit by unit; null when none does.
EnabledString16* FindByValue(oxa::types::vector_t<EnabledString16>& list, const oxa::string16_t& value) noexcept;
const EnabledString16* FindByValue(const oxa::types::vector_t<EnabledString16>& list,
                                   const oxa::string16_t& value) noexcept;

} // namespace wz::anti_banner
