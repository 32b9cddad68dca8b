// The life and cancel traces of the request machinery: a text followed by the object's address,
// so that the records of one object can be found together. Any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::url_reputation::internal {

inline void TraceObject(oxa::ITracer* tracer, const char* text, const void* object) noexcept
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, text, object);
}

} // namespace wz::url_reputation::internal
