/*
 * Describes the anti-banner settings records and their list entry to the host's serialization as
 * compile-time tables. Each record has a field list, a descriptor built from it, and a traits cell
 * that publishes the descriptor's address. Generic code reaches the fields through that cell and
 * needs no knowledge of the C++ type.
 */
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"

#include "oxa/serialization.h"

#include <cstddef>

namespace {

using oxa::ser::Describe;
using oxa::ser::Fields;
using wz::EnabledString16;
using wz::anti_banner::TaskPerUserSettings;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;

// A member's name here is also its JSON key, so renaming the member changes the stored and printed
// form.
constexpr auto EnabledStringFields = Fields({
    OXA_SER_FIELD(EnabledString16, value),
    OXA_SER_FIELD(EnabledString16, enabled),
});
// At namespace scope the descriptor has static storage, so the pointer published below stays valid
// for the whole run.
constexpr auto EnabledStringDescriptor = Describe<EnabledString16>("EnabledString16", EnabledStringFields);

// A member left out of this list is unknown to the host. The partners switch is the one use flag
// without a list beside it.
constexpr auto UserSettingsFields = Fields({
    OXA_SER_FIELD(TaskUserSettings, enabled),
    OXA_SER_FIELD(TaskUserSettings, useDomainWhiteList),
    OXA_SER_FIELD(TaskUserSettings, domainWhiteList),
    OXA_SER_FIELD(TaskUserSettings, usePartnersWhiteList),
    OXA_SER_FIELD(TaskUserSettings, useRequestUrlMaskWhiteList),
    OXA_SER_FIELD(TaskUserSettings, requestUrlMaskWhiteList),
    OXA_SER_FIELD(TaskUserSettings, useRequestUrlMaskBlackList),
    OXA_SER_FIELD(TaskUserSettings, requestUrlMaskBlackList),
});
constexpr auto UserSettingsDescriptor = Describe<TaskUserSettings>("TaskUserSettings", UserSettingsFields);

constexpr auto PerUserSettingsFields = Fields({
    OXA_SER_FIELD(TaskPerUserSettings, user),
    OXA_SER_FIELD(TaskPerUserSettings, settings),
});
constexpr auto PerUserSettingsDescriptor = Describe<TaskPerUserSettings>("TaskPerUserSettings", PerUserSettingsFields);

constexpr auto SettingsFields = Fields({
    OXA_SER_FIELD(TaskSettings, usersSettings),
    OXA_SER_FIELD(TaskSettings, defaultUserSettings),
});
constexpr auto SettingsDescriptor = Describe<TaskSettings>("TaskSettings", SettingsFields);

} // namespace

// constinit sets the cells at compile time, so initializers in other translation units can't find
// one still null.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<EnabledString16>::Cell = &EnabledStringDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<TaskUserSettings>::Cell = &UserSettingsDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<TaskPerUserSettings>::Cell =
    &PerUserSettingsDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<TaskSettings>::Cell = &SettingsDescriptor;
