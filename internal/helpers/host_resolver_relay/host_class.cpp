#include "internal/helpers/host_resolver_relay/host_class.h"

#include "oxa/object_factory_provider.h"
#include "oxa/objptr.h"

namespace wz::helpers::host_resolver {

oxa::result_t CreateInstance(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::iid_t iid, void** out) noexcept
{
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *out = nullptr;
    if (locator == nullptr) {
        return oxa::result::InvalidArgument;
    }

    oxa::objptr_t<oxa::IObjectFactoryProvider> provider;
    if (const oxa::result_t found = locator->GetService(oxa::IObjectFactoryProvider::Iid, 0, provider.ReceiveObject());
        oxa::Failed(found)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        provider.Detach();
        return found;
    }
    if (!provider) {
        return oxa::result::NotFound;
    }

    oxa::objptr_t<oxa::IObjectFactory> factory;
    if (const oxa::result_t found = provider->GetObjectFactory(classId, factory.Receive()); oxa::Failed(found)) {
        factory.Detach();
        return found;
    }
    if (!factory) {
        return oxa::result::NotFound;
    }

    const oxa::result_t created = factory->CreateInstance(locator, iid, out);
    if (oxa::Failed(created)) {
        // The host's factory may leave anything behind on failure; it carries no reference.
        *out = nullptr;
        return created;
    }
    return *out == nullptr ? oxa::result::NotFound : created;
}

} // namespace wz::helpers::host_resolver
