// The settings of the Do Not Track task. The host keeps them in its task manager under the task's
// name, as a record of this type with its descriptor, and in the drovan form of its older
// framework (drovan/settings.h). A plain serializable value: each copy is its owner's.
#pragma once

#include "oxa/serialization.h"
#include "oxa/vector.h"
#include "wz/dnt/dnt_site_exclusion.h"
#include "wz/dnt/dnt_tracking_service_setting.h"

#include <cstdint>

namespace wz::dnt {

// What processingMode means to the task: 1 blocks, every other value only monitors.
inline constexpr std::uint32_t BlockMode = 1;
inline constexpr std::uint32_t MonitorMode = 2;

struct DntTaskSettings
{
    static constexpr oxa::type_id_t TypeId = 0x78FA985D;

    // Exchanges whose URL the pipeline trusts are left alone.
    bool skipTrustedUrl = false;
    std::uint32_t requestFilterId = 0x0E4E2C60;
    std::uint32_t responseFilterId = 0x4738E89B;
    // The place of the task's filters among the pipeline's.
    std::uint32_t filterOrder = 11;
    std::uint32_t processingMode = MonitorMode;
    // Sites, by their exact host, on which Do Not Track does not act.
    oxa::types::vector_t<DntSiteExclusion> siteExclusions;
    bool excludePartnerSites = true;
    bool excludeIncompatibleSites = true;
    bool blockSocialNetworkTrackers = true;
    oxa::types::vector_t<DntTrackingServiceSetting> trackingServicesSettings;
    bool blockWebAnalyticsTrackers = true;
    bool blockAdAgencyTrackers = true;
    bool blockWebBugTrackers = true;
    bool addTrackingNoise = true;
    bool addDntHttpHeader = true;
    bool enableVerboseTrace = false;

    friend bool operator==(const DntTaskSettings&, const DntTaskSettings&) = default;
};

} // namespace wz::dnt
