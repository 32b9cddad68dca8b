// The text form of an engine verdict in trace records, which support staff read in the logs of
// every exchange:
//   "{ result: Blocked (2), trackingServiceInfo: { name: Counter, id: 5, category: AdAgency (3)}}"
// A value without a name is written as " (" number ")" alone. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/dnt_engine/engine.h"

#include <string_view>

namespace wz::dnt_facade {

// The name of the value; empty for a value outside the enumeration.
std::string_view ResultName(dnt_engine::ProcessingResult result) noexcept;
std::string_view CategoryName(dnt_engine::TrackingServiceCategory category) noexcept;

struct VerdictText
{
    const dnt_engine::DntVerdict& verdict;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept;

} // namespace wz::dnt_facade
