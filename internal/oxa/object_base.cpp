#include "internal/oxa/object_base.h"

#include "internal/oxa/object_client.h"

namespace oxa {

CompositeServiceStrategyHelper::CompositeServiceStrategyHelper(IServiceLocator* locator)
    : m_allocator(GetInterface<IAllocator>(locator)), m_tracer(GetInterface<ITracer>(locator)), m_locator(locator)
{}

} // namespace oxa
