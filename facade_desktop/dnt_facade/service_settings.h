// The engine's settings as the facade makes them of its own (ToServiceSettings), and the text
// form of the engine's settings in trace records:
//   "{ excludePartnerSites: 1, excludeIncompatibleSites: 1, blockTrackingServiceCategories:  [ 1 , 2 ] ,
//    trackingServicesSettings:  [ { trackingServiceUid: 7, processingMode: monitor} ] , addTrackingNoise: 0,
//    addDntHttpHeader: 1, enableVerboseTrace: 0}"
// (one line). Support staff read it in the logs of every settings change. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt_facade {

// Block mode passes the blocked categories in ascending order, and before them the services of
// the social networks that are only watched; any other mode passes none. Monitor mode adds
// neither noise nor the header.
dnt_engine::DntServiceSettings ToServiceSettings(const DntFacadeSettings& settings);

struct ServiceSettingsText
{
    const dnt_engine::DntServiceSettings& settings;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, ServiceSettingsText text) noexcept;

} // namespace wz::dnt_facade
