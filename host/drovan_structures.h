// The drovan structures that the stand-in host knows by type ID: every structure of
// include/drovan/ that has a type of its own, the host's own types among them. The root builds,
// copies, resets and frees them by this list and the messenger reads them by it; a structure that
// is not listed here is one the host does not know. Stateless; any thread.
#pragma once

#include "drovan/detection.h"
#include "drovan/events.h"
#include "drovan/host_types.h"
#include "drovan/serializable.h"
#include "drovan/settings.h"
#include "drovan/types.h"

#include <algorithm>
#include <array>

namespace wz::host {

template <class... Structures>
struct StructureList
{};

using KnownStructures = StructureList<
    // Settings.
    ::drovan::cPolicySettings, ::drovan::cTaskSettings, ::drovan::cDrEnabledString16,
    ::drovan::cDrAntiBannerTaskUserSettings, ::drovan::cDrAntiBannerTaskSettings, ::drovan::cTaskSettingsPerUser,
    ::drovan::cAntibannerTaskSettings, ::drovan::cEnabledStrItem, ::drovan::cDrUrlMatchingRule,
    ::drovan::cDrTrackingServiceSettings, ::drovan::cDrDntTaskSettings,
    // Detections, approvals and feedback. cObjectInfo exists only as a base part.
    ::drovan::cTaskHeader, ::drovan::cDetectObjectInfo, ::drovan::cInfectedObjectInfo, ::drovan::cAskObjectAction,
    ::drovan::cAntiMalwareLateDetection, ::drovan::cAPhishExLateDetection, ::drovan::cScanSettings,
    ::drovan::cProtectionSettings, ::drovan::cObjectPathMask, ::drovan::cAPhishExPhishingDetect,
    ::drovan::cAntiMalwareVerdictApproverParams, ::drovan::cAntiMalwareVerdictFeedbackParams,
    // Events.
    ::drovan::cWebSiteControlFeedbackFalsePositive, ::drovan::cWebSiteControlVerdictInfo,
    ::drovan::cWebSiteControlVerdict, ::drovan::cWebSiteControlVerdictCategory,
    ::drovan::cInternetUsageControlSessionStarted, ::drovan::cInternetUsageControlBeforeSessionEnded,
    ::drovan::cInternetUsageControlSessionEnded, ::drovan::cInternetUsageControlSessionBlocked,
    ::drovan::cKeyWordControlFoundKeyWord, ::drovan::cKeyWordControlOnFoundKeyWord,
    ::drovan::cPersonalInfoControlFoundKeyWord, ::drovan::cPersonalInfoControlOnFoundKeyWord,
    ::drovan::cFileDownloadControlOnFileDownloadDenied, ::drovan::cAppControlReportEvent,
    ::drovan::cAppTerminateGuiMessage, ::drovan::cQuitAppCloseGuiWarning, ::drovan::cAppCloseGuiWarning,
    ::drovan::cAppControlAppCategoryId, ::drovan::cFileHashMD5,
    // The host's own.
    ::drovan::cPerUserSettingsItem, ::drovan::cAntibannerUserSettings, ::drovan::cProtectionObject>;

// Calls `visitor.template operator()<S>()` for the known structure S of type `typeId`; false when
// the host knows no such type.
template <class Visitor>
bool VisitStructureType(::drovan::type_id_t typeId, Visitor&& visitor)
{
    return [&]<class... Structures>(StructureList<Structures...>) {
        return ((Structures::TypeId == typeId ? (visitor.template operator()<Structures>(), true) : false) || ...);
    }(KnownStructures{});
}

namespace detail {

template <class... Structures>
constexpr bool HaveDistinctTypeIds(StructureList<Structures...>)
{
    std::array<::drovan::type_id_t, sizeof...(Structures)> ids{Structures::TypeId...};
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

} // namespace detail

static_assert(detail::HaveDistinctTypeIds(KnownStructures{}), "a type ID names one structure");

} // namespace wz::host
