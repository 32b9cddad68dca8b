// The text form of the time-control settings, as the settings trace shows them. Flags and numbers
// are written in the stream's current base, so a stream set to hexadecimal writes them in base 16.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/time_control/settings.h"

namespace wz::time_control {

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& stream, const TimeSourcesSettings& settings);
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& stream, const TimeControlSettings& settings);

} // namespace wz::time_control
