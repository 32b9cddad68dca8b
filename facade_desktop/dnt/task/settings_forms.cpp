/*
 * Translates the task's settings record into the two records the task hands on: the facade's,
 * copied field by field, and the browser plug-in's, where modes and exemptions are reduced to
 * yes-or-no answers. Neither function keeps state or checks values, so an unknown processing mode
 * reaches the facade unchanged and merely counts as not blocking for the plug-in.
 */
#include "facade_desktop/dnt/task/settings_forms.h"

#include <algorithm>

namespace wz::dnt {

dnt_facade::DntFacadeSettings ToFacadeSettings(const DntTaskSettings& settings)
{
    dnt_facade::DntFacadeSettings facade;
    facade.processingMode = settings.processingMode;
    facade.siteExclusions = settings.siteExclusions;
    facade.excludePartnerSites = settings.excludePartnerSites;
    facade.excludeIncompatibleSites = settings.excludeIncompatibleSites;
    facade.blockSocialNetworkTrackers = settings.blockSocialNetworkTrackers;
    facade.trackingServicesSettings = settings.trackingServicesSettings;
    facade.blockWebAnalyticsTrackers = settings.blockWebAnalyticsTrackers;
    facade.blockAdAgencyTrackers = settings.blockAdAgencyTrackers;
    facade.blockWebBugTrackers = settings.blockWebBugTrackers;
    facade.addTrackingNoise = settings.addTrackingNoise;
    facade.addDntHttpHeader = settings.addDntHttpHeader;
    facade.enableVerboseTrace = settings.enableVerboseTrace;
    return facade;
}

plugins::dnt::DntPluginSettings ToPluginSettings(const DntTaskSettings& settings,
                                                 const oxa::types::vector_t<SocialNetworkService>& services)
{
    // One entry in monitor mode is enough, even beside a duplicate entry in another mode. With the
    // category on and a single monitor entry for service A, A goes out as false and service B,
    // which has no entry, as true.
    const auto exempt = [&](const SocialNetworkService& service) {
        return std::any_of(settings.trackingServicesSettings.begin(), settings.trackingServicesSettings.end(),
                           [&](const DntTrackingServiceSetting& entry) {
                               return entry.trackingServiceUid == service.id && entry.processingMode == MonitorMode;
                           });
    };
    plugins::dnt::DntPluginSettings plugin;
    plugin.blockMode = settings.processingMode == BlockMode;
    for (const SocialNetworkService& service : services) {
        plugin.socialNetworkServices.push_back({service.name, settings.blockSocialNetworkTrackers && !exempt(service)});
    }
    plugin.blockWebAnalytics = settings.blockWebAnalyticsTrackers;
    plugin.blockAdAgency = settings.blockAdAgencyTrackers;
    plugin.blockWebBug = settings.blockWebBugTrackers;
    return plugin;
}

} // namespace wz::dnt
