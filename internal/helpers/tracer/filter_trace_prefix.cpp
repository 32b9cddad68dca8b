#include "internal/helpers/tracer/filter_trace_prefix.h"

#include "internal/oxa/format.h"

namespace wz::helpers::tracer {

FilterTracePrefix::FilterTracePrefix(const char* prefix) : m_prefix(prefix)
{}

oxa::string8_t FilterTracePrefix::Next()
{
    const std::uint32_t number = m_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    oxa::string8_t text(m_prefix);
    format::FormatWriter writer(text);
    writer << number;
    return text;
}

} // namespace wz::helpers::tracer
