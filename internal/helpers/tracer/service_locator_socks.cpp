#include "internal/helpers/tracer/service_locator_socks.h"

#include "internal/oxa/object_client.h"

namespace wz {

oxa::objptr_t<oxa::IServiceLocator> CreateServiceLocatorSocks(oxa::IServiceLocator* parent, oxa::ITracer* tracer)
{
    return oxa::CreateObject<oxa::IServiceLocator, ServiceLocatorSocks<oxa::ITracer>>(parent, parent, tracer);
}

} // namespace wz
