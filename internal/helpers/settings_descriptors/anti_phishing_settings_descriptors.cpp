/*
 * Describes the anti-phishing facade settings to the host as a compile-time field list and
 * descriptor, published through the record's traits cell.
 */
#include "internal/helpers/settings_descriptors/anti_phishing_settings_descriptors.h"

#include "oxa/serialization.h"

#include <cstddef>

namespace {

using wz::anti_phishing_facade::AntiPhishingFacadeSettings;

// The reserved members are listed like the others, so they appear in the printed form too.
constexpr auto SettingsFields = oxa::ser::Fields({
    OXA_SER_FIELD(AntiPhishingFacadeSettings, reserved1),
    OXA_SER_FIELD(AntiPhishingFacadeSettings, cloudWaitTimeout),
    OXA_SER_FIELD(AntiPhishingFacadeSettings, reserved2),
    OXA_SER_FIELD(AntiPhishingFacadeSettings, acceptSilentHeuristicVerdicts),
});
constexpr auto SettingsDescriptor =
    oxa::ser::Describe<AntiPhishingFacadeSettings>("AntiPhishingFacadeSettings", SettingsFields);

} // namespace

constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<AntiPhishingFacadeSettings>::Cell =
    &SettingsDescriptor;
