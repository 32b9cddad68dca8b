/*
 * Builds the tracking-block event from a verdict and its two URLs, sending category and result
 * through tables that map each listed value to itself. Convert throws for a value that is not
 * listed, so the tables work as a gate: no event exists unless both values passed.
 */
#include "facade_desktop/dnt/events/event_conversion.h"

#include "internal/helpers/enum_tools/enum_converter.h"

namespace wz::dnt {
namespace {

using wz::dnt_engine::ProcessingResult;
using wz::dnt_engine::TrackingServiceCategory;

// The event's values are the engine's numbers; the tables only refuse what the engine does not
// define, and NotDetected, which has no tracking-block form.
const helpers::EnumConverter<ProcessingResult, ProcessingResult>& Results()
{
    // Built at the first call; the language makes that initialisation happen once even when
    // several threads arrive together, and the table is const afterwards.
    static const helpers::EnumConverter<ProcessingResult, ProcessingResult> Table{
        {ProcessingResult::Detected, ProcessingResult::Detected},
        {ProcessingResult::Blocked, ProcessingResult::Blocked},
        {ProcessingResult::BlockFailed, ProcessingResult::BlockFailed},
    };
    return Table;
}

const helpers::EnumConverter<TrackingServiceCategory, TrackingServiceCategory>& Categories()
{
    // A category added to the engine has to be listed here as well, or every verdict that carries
    // it fails to convert.
    static const helpers::EnumConverter<TrackingServiceCategory, TrackingServiceCategory> Table{
        {TrackingServiceCategory::SocialNetwork, TrackingServiceCategory::SocialNetwork},
        {TrackingServiceCategory::WebAnalytics, TrackingServiceCategory::WebAnalytics},
        {TrackingServiceCategory::AdAgency, TrackingServiceCategory::AdAgency},
        {TrackingServiceCategory::WebBug, TrackingServiceCategory::WebBug},
    };
    return Table;
}

} // namespace

TrackingBlockEvent MakeTrackingBlockEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                                          const oxa::string16_t& requestUrl)
{
    // Both conversions precede the event, so a refusal leaves nothing half built. When both values
    // are bad, the category is the one that throws.
    const TrackingServiceCategory category = Categories().Convert(verdict.trackingServiceInfo.category);
    const ProcessingResult result = Results().Convert(verdict.result);
    return TrackingBlockEvent{
        .pageUrl = pageUrl,
        .trackingServiceName = verdict.trackingServiceInfo.name,
        .trackingServiceCategory = category,
        .requestUrl = requestUrl,
        .result = result,
    };
}

} // namespace wz::dnt
