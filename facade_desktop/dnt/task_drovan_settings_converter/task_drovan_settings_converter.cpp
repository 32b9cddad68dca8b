#include "facade_desktop/dnt/task_drovan_settings_converter/task_drovan_settings_converter.h"

#include "drovan/settings.h"
#include "internal/helpers/drovan/drovan_conversions.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/helpers/drovan/settings_conversion.h"
#include "internal/helpers/drovan/url_matching_rule.h"

#include <utility>

namespace wz::dnt {
namespace {

using helpers::drovan::FromDrovanFlag;
using helpers::drovan::ToDrovanFlag;

DntTrackingServiceSetting FromDrovanService(const ::drovan::cDrTrackingServiceSettings& service)
{
    return {.trackingServiceUid = service.trackingServiceUid, .processingMode = service.processingMode};
}

void ToDrovanRule(::drovan::cDrUrlMatchingRule& element, const DntSiteExclusion& exclusion)
{
    // The element and the rule both have the default base: only the rule's own fields move over.
    ::drovan::cDrUrlMatchingRule rule(exclusion);
    element.mask = std::move(rule.mask);
    element.flag = rule.flag;
}

void ToDrovanService(::drovan::cDrTrackingServiceSettings& element, const DntTrackingServiceSetting& service)
{
    element.trackingServiceUid = service.trackingServiceUid;
    element.processingMode = service.processingMode;
}

void Read(const ::drovan::cDrDntTaskSettings& drovan, DntTaskSettings& settings)
{
    settings.skipTrustedUrl = FromDrovanFlag(drovan.skipTrustedUrl);
    settings.requestFilterId = drovan.requestFilterId;
    settings.responseFilterId = drovan.responseFilterId;
    settings.filterOrder = drovan.filterOrder;
    settings.processingMode = drovan.processingMode;
    helpers::drovan::AssignFromDrovanList(settings.siteExclusions, drovan.siteExclusions,
                                          helpers::drovan::ToSiteExclusion);
    settings.excludePartnerSites = FromDrovanFlag(drovan.excludePartnerSites);
    settings.excludeIncompatibleSites = FromDrovanFlag(drovan.excludeIncompatibleSites);
    settings.blockSocialNetworkTrackers = FromDrovanFlag(drovan.blockSocialNetworkTrackers);
    helpers::drovan::AssignFromDrovanList(settings.trackingServicesSettings, drovan.trackingServicesSettings,
                                          FromDrovanService);
    settings.blockWebAnalyticsTrackers = FromDrovanFlag(drovan.blockWebAnalyticsTrackers);
    settings.blockAdAgencyTrackers = FromDrovanFlag(drovan.blockAdAgencyTrackers);
    settings.blockWebBugTrackers = FromDrovanFlag(drovan.blockWebBugTrackers);
    settings.addTrackingNoise = FromDrovanFlag(drovan.addTrackingNoise);
    settings.addDntHttpHeader = FromDrovanFlag(drovan.addDntHttpHeader);
    settings.enableVerboseTrace = FromDrovanFlag(drovan.enableVerboseTrace);
}

void Write(const DntTaskSettings& settings, ::drovan::cDrDntTaskSettings& drovan)
{
    drovan.skipTrustedUrl = ToDrovanFlag(settings.skipTrustedUrl);
    drovan.requestFilterId = settings.requestFilterId;
    drovan.responseFilterId = settings.responseFilterId;
    drovan.filterOrder = settings.filterOrder;
    drovan.processingMode = settings.processingMode;
    helpers::drovan::AssignToDrovanList(drovan.siteExclusions, settings.siteExclusions, ToDrovanRule);
    drovan.excludePartnerSites = ToDrovanFlag(settings.excludePartnerSites);
    drovan.excludeIncompatibleSites = ToDrovanFlag(settings.excludeIncompatibleSites);
    drovan.blockSocialNetworkTrackers = ToDrovanFlag(settings.blockSocialNetworkTrackers);
    helpers::drovan::AssignToDrovanList(drovan.trackingServicesSettings, settings.trackingServicesSettings,
                                        ToDrovanService);
    drovan.blockWebAnalyticsTrackers = ToDrovanFlag(settings.blockWebAnalyticsTrackers);
    drovan.blockAdAgencyTrackers = ToDrovanFlag(settings.blockAdAgencyTrackers);
    drovan.blockWebBugTrackers = ToDrovanFlag(settings.blockWebBugTrackers);
    drovan.addTrackingNoise = ToDrovanFlag(settings.addTrackingNoise);
    drovan.addDntHttpHeader = ToDrovanFlag(settings.addDntHttpHeader);
    drovan.enableVerboseTrace = ToDrovanFlag(settings.enableVerboseTrace);
}

} // namespace

DntTaskDrovanSettingsConverter::DntTaskDrovanSettingsConverter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    helpers::drovan::InitializeGlobalRoot(locator);
}

oxa::result_t DntTaskDrovanSettingsConverter::ConvertFromDrovan(const ::drovan::cDrDntTaskSettings* source,
                                                                DntTaskSettings* target) noexcept
{
    return helpers::drovan::RunConversion(Tracer(), source, target, Read);
}

oxa::result_t DntTaskDrovanSettingsConverter::ConvertToDrovan(const DntTaskSettings* source,
                                                              ::drovan::cDrDntTaskSettings* target) noexcept
{
    return helpers::drovan::RunConversion(Tracer(), source, target, Write);
}

} // namespace wz::dnt
