/*
 * Draws a numbered trace prefix for a filter and wraps the filter's locator so that its tracer
 * writes under that prefix.
 */
#include "facade_desktop/anti_phishing/http/common/filter_tracing.h"

#include "internal/helpers/tracer/filter_trace_prefix.h"
#include "internal/helpers/tracer/service_locator_socks.h"
#include "internal/helpers/tracer/tracer_socks.h"

namespace wz::anti_phishing {

oxa::string8_t NextFilterPrefix(FilterSide side)
{
    // Both counters are built on the first call, whichever side asks, and the language makes that
    // initialization thread-safe. Next then advances the asked side alone.
    static wz::helpers::tracer::FilterTracePrefix requestFilters("RequestFilter: ");
    static wz::helpers::tracer::FilterTracePrefix responseFilters("ResponseFilter: ");
    return side == FilterSide::Request ? requestFilters.Next() : responseFilters.Next();
}

oxa::objptr_t<oxa::IServiceLocator> CreateFilterLocator(oxa::IServiceLocator* locator, FilterSide side)
{
    const auto tracer = wz::CreateTracerSocks(locator, NextFilterPrefix(side));
    return wz::CreateServiceLocatorSocks(locator, tracer.Get());
}

} // namespace wz::anti_phishing
