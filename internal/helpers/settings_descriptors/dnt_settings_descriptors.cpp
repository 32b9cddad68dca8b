/*
 * Describes the Do Not Track task settings and their two kinds of list entry as compile-time
 * tables. The entries have descriptors of their own beside that of the settings, and three traits
 * cells publish the addresses. Everything is constant data, so there is no registration step to
 * run and nothing to lock.
 */
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"

#include "oxa/serialization.h"

namespace {

using oxa::ser::Describe;
using oxa::ser::Fields;
using wz::dnt::DntSiteExclusion;
using wz::dnt::DntTaskSettings;
using wz::dnt::DntTrackingServiceSetting;

// The names come from the C++ members and serve as JSON keys, so renaming mask or flag breaks
// settings already stored under the old key.
constexpr auto SiteExclusionFields = Fields({
    OXA_SER_FIELD(DntSiteExclusion, mask),
    OXA_SER_FIELD(DntSiteExclusion, flag),
});
constexpr auto SiteExclusionDescriptor = Describe<DntSiteExclusion>("DntSiteExclusion", SiteExclusionFields);

constexpr auto TrackingServiceFields = Fields({
    OXA_SER_FIELD(DntTrackingServiceSetting, trackingServiceUid),
    OXA_SER_FIELD(DntTrackingServiceSetting, processingMode),
});
constexpr auto TrackingServiceDescriptor =
    Describe<DntTrackingServiceSetting>("DntTrackingServiceSetting", TrackingServiceFields);

// A new member of DntTaskSettings has to be added here as well, or the host will neither store nor
// print it. Both processingMode here and the one in the tracking service entry keep the same key,
// which is no clash because they belong to different records.
constexpr auto SettingsFields = Fields({
    OXA_SER_FIELD(DntTaskSettings, skipTrustedUrl),
    OXA_SER_FIELD(DntTaskSettings, requestFilterId),
    OXA_SER_FIELD(DntTaskSettings, responseFilterId),
    OXA_SER_FIELD(DntTaskSettings, filterOrder),
    OXA_SER_FIELD(DntTaskSettings, processingMode),
    OXA_SER_FIELD(DntTaskSettings, siteExclusions),
    OXA_SER_FIELD(DntTaskSettings, excludePartnerSites),
    OXA_SER_FIELD(DntTaskSettings, excludeIncompatibleSites),
    OXA_SER_FIELD(DntTaskSettings, blockSocialNetworkTrackers),
    OXA_SER_FIELD(DntTaskSettings, trackingServicesSettings),
    OXA_SER_FIELD(DntTaskSettings, blockWebAnalyticsTrackers),
    OXA_SER_FIELD(DntTaskSettings, blockAdAgencyTrackers),
    OXA_SER_FIELD(DntTaskSettings, blockWebBugTrackers),
    OXA_SER_FIELD(DntTaskSettings, addTrackingNoise),
    OXA_SER_FIELD(DntTaskSettings, addDntHttpHeader),
    OXA_SER_FIELD(DntTaskSettings, enableVerboseTrace),
});
constexpr auto SettingsDescriptor = Describe<DntTaskSettings>("DntTaskSettings", SettingsFields);

} // namespace

// The cells are defined at global scope because a specialization's static member must be defined
// in a namespace that encloses oxa.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DntSiteExclusion>::Cell = &SiteExclusionDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DntTrackingServiceSetting>::Cell =
    &TrackingServiceDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DntTaskSettings>::Cell = &SettingsDescriptor;
