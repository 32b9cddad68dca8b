/*
 * Copies the task settings between the module's record and the drovan structure, in both
 * directions, from a single list of field pairs. Read and Write both go through MapFields and
 * differ in the mover they pass, FromDrovan or ToDrovan, which decides the side that is written.
 * The small functions before it convert the elements of the two lists. A new setting therefore
 * needs one line in MapFields to travel both ways.
 */
#include "facade_desktop/dnt/task_drovan_settings_converter/task_drovan_settings_converter.h"

#include "internal/helpers/drovan/url_matching_rule.h"

#include <utility>

namespace wz::dnt {
namespace {

DntTrackingServiceSetting FromDrovanService(const ::drovan::cDrTrackingServiceSettings& service)
{
    return {.trackingServiceUid = service.trackingServiceUid, .processingMode = service.processingMode};
}

void ToDrovanRule(::drovan::cDrUrlMatchingRule& element, const DntSiteExclusion& exclusion)
{
    // The element and the rule both have the default base: only the rule's own fields move over.
    ::drovan::cDrUrlMatchingRule rule(exclusion);
    // The rule is a local built from the exclusion, so its mask can be moved out instead of
    // copied.
    element.mask = std::move(rule.mask);
    element.flag = rule.flag;
}

void ToDrovanService(::drovan::cDrTrackingServiceSettings& element, const DntTrackingServiceSetting& service)
{
    // The element already exists and is filled in place; nothing but these two fields is assigned.
    element.trackingServiceUid = service.trackingServiceUid;
    element.processingMode = service.processingMode;
}

// Each field and its drovan field, in the structure's order, for either direction.
template <class Settings, class Drovan, class Direction>
void MapFields(Settings& settings, Drovan& drovan, Direction move)
{
    move.Flag(settings.skipTrustedUrl, drovan.skipTrustedUrl);
    move.Value(settings.requestFilterId, drovan.requestFilterId);
    move.Value(settings.responseFilterId, drovan.responseFilterId);
    move.Value(settings.filterOrder, drovan.filterOrder);
    move.Value(settings.processingMode, drovan.processingMode);
    // The list elements differ in type between the two records, so the call names a converter for
    // each direction: the first returns a module element, the second fills a drovan one.
    move.List(settings.siteExclusions, drovan.siteExclusions, helpers::drovan::ToSiteExclusion, ToDrovanRule);
    move.Flag(settings.excludePartnerSites, drovan.excludePartnerSites);
    move.Flag(settings.excludeIncompatibleSites, drovan.excludeIncompatibleSites);
    move.Flag(settings.blockSocialNetworkTrackers, drovan.blockSocialNetworkTrackers);
    move.List(settings.trackingServicesSettings, drovan.trackingServicesSettings, FromDrovanService, ToDrovanService);
    move.Flag(settings.blockWebAnalyticsTrackers, drovan.blockWebAnalyticsTrackers);
    move.Flag(settings.blockAdAgencyTrackers, drovan.blockAdAgencyTrackers);
    move.Flag(settings.blockWebBugTrackers, drovan.blockWebBugTrackers);
    move.Flag(settings.addTrackingNoise, drovan.addTrackingNoise);
    move.Flag(settings.addDntHttpHeader, drovan.addDntHttpHeader);
    move.Flag(settings.enableVerboseTrace, drovan.enableVerboseTrace);
}

} // namespace

DntTaskDrovanSettingsConverter::DntTaskDrovanSettingsConverter(oxa::IServiceLocator* locator)
    : DrovanSettingsConverter(locator)
{}

void DntTaskDrovanSettingsConverter::Read(const ::drovan::cDrDntTaskSettings& drovan, DntTaskSettings& settings) const
{
    // The template deduces the drovan side as const here and the settings side as const in Write,
    // so a mover that assigned to its source would not compile.
    MapFields(settings, drovan, helpers::drovan::FromDrovan{});
}

void DntTaskDrovanSettingsConverter::Write(const DntTaskSettings& settings, ::drovan::cDrDntTaskSettings& drovan) const
{
    MapFields(settings, drovan, helpers::drovan::ToDrovan{});
}

} // namespace wz::dnt
