#include "internal/oxa/object_client.h"

namespace oxa {

objptr_t<ITracer> GetTracer(IServiceLocator* locator, std::source_location where)
{
    auto tracer = TryGetInterface<ITracer>(locator);
    if (!tracer) {
        throw RuntimeError(u"GetTracer error: can't get interface", where);
    }
    return tracer;
}

} // namespace oxa
