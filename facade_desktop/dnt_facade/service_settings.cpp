/*
 * Reduces the facade's settings to what the engine is to act on, and writes the result as one line
 * of trace text. The processing mode decides most of the conversion: it can switch off noise and
 * the header, and outside block mode the function returns before the two lists are filled. The
 * text side builds both lists with one template that picks a Write overload by item type.
 */
#include "facade_desktop/dnt_facade/service_settings.h"

#include <cstdint>

namespace wz::dnt_facade {

using dnt_engine::ServiceProcessingMode;
using dnt_engine::TrackingServiceCategory;

namespace {

constexpr const char* ListOpening = " [ ";
constexpr const char* ListSeparator = " , ";
constexpr const char* ListClosing = " ] ";

// Both Write overloads must stay above WriteList. The item types belong to another namespace, so
// argument-dependent lookup would not find an overload declared after the template.
void Write(oxa::tracer::RecordStream& record, TrackingServiceCategory category) noexcept
{
    record << static_cast<std::uint32_t>(category);
}

void Write(oxa::tracer::RecordStream& record, const dnt_engine::TrackingServiceSettings& service) noexcept
{
    // Any mode other than Block is written as "monitor".
    record << "{ trackingServiceUid: " << service.trackingServiceUid
           << ", processingMode: " << (service.processingMode == ServiceProcessingMode::Block ? "block" : "monitor")
           << "}";
}

template <class Item>
void WriteList(oxa::tracer::RecordStream& record, const oxa::types::vector_t<Item>& items) noexcept
{
    record << ListOpening;
    // The separator goes before each item but the first, so one item gives " [ 1 ] " and an empty
    // list " [  ] ", with two spaces inside.
    bool first = true;
    for (const Item& item : items) {
        if (!first) {
            record << ListSeparator;
        }
        first = false;
        Write(record, item);
    }
    record << ListClosing;
}

} // namespace

dnt_engine::DntServiceSettings ToServiceSettings(const DntFacadeSettings& settings)
{
    dnt_engine::DntServiceSettings converted;
    converted.excludePartnerSites = settings.excludePartnerSites;
    converted.excludeIncompatibleSites = settings.excludeIncompatibleSites;
    converted.enableVerboseTrace = settings.enableVerboseTrace;
    // The exclusions and the trace flag above hold in every mode. A mode that is neither
    // MonitorMode nor BlockMode keeps noise and header as set, yet still leaves with both lists
    // empty.
    const bool monitoring = settings.processingMode == MonitorMode;
    converted.addTrackingNoise = settings.addTrackingNoise && !monitoring;
    converted.addDntHttpHeader = settings.addDntHttpHeader && !monitoring;
    if (settings.processingMode != BlockMode) {
        return converted;
    }

    // The order of these blocks is the order in the list, so a new category has to be inserted
    // where it keeps the values ascending.
    auto& categories = converted.blockTrackingServiceCategories;
    if (settings.blockSocialNetworkTrackers) {
        categories.push_back(TrackingServiceCategory::SocialNetwork);
        for (const wz::dnt::DntTrackingServiceSetting& service : settings.trackingServicesSettings) {
            // Services set to another mode are dropped: from 7 on monitor and 8 on block, only 7
            // is passed. With social network blocking off, the loop does not run and no service is
            // passed.
            if (service.processingMode == static_cast<std::uint32_t>(ServiceProcessingMode::Monitor)) {
                converted.trackingServicesSettings.push_back(
                    {service.trackingServiceUid, ServiceProcessingMode::Monitor});
            }
        }
    }
    if (settings.blockWebAnalyticsTrackers) {
        categories.push_back(TrackingServiceCategory::WebAnalytics);
    }
    if (settings.blockAdAgencyTrackers) {
        categories.push_back(TrackingServiceCategory::AdAgency);
    }
    if (settings.blockWebBugTrackers) {
        categories.push_back(TrackingServiceCategory::WebBug);
    }
    return converted;
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, ServiceSettingsText text) noexcept
{
    // `text` holds a reference, so the settings must live until the record has been written.
    const auto& settings = text.settings;
    record << "{ excludePartnerSites: " << settings.excludePartnerSites
           << ", excludeIncompatibleSites: " << settings.excludeIncompatibleSites
           << ", blockTrackingServiceCategories: ";
    WriteList(record, settings.blockTrackingServiceCategories);
    record << ", trackingServicesSettings: ";
    WriteList(record, settings.trackingServicesSettings);
    return record << ", addTrackingNoise: " << settings.addTrackingNoise
                  << ", addDntHttpHeader: " << settings.addDntHttpHeader
                  << ", enableVerboseTrace: " << settings.enableVerboseTrace << "}";
}

} // namespace wz::dnt_facade
