// Builds the heuristic engine's service from a component storage, for the service holder and the
// updatable component (internal/helpers/storage): it loads the engine module through its module
// loader, creates the engine's service factory through the module's oxaGetObjectFactory, reads and
// unpacks the engine's database from the storage and has the service factory make the service of
// it. The service it answers, and everything that service hands out, keeps its own module loaded
// (module_bound_engine.h).
//
// The factory keeps the module and the service factory of its last build, so that a build that
// fails after loading the module still leaves the new ones in place for the next; a build that
// fails before leaves the previous ones. Builds may run on two threads at once (the holder's first
// build and a storage update); the factory's lock orders the swap of the module and service factory
// with their use. Made for one configuration of the heuristic component and shared by the holder and
// the updatable component.
#pragma once

#include "facade_desktop/anti_phishing/heuristic/module_loader.h"
#include "internal/helpers/storage/service_object_holder.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/module.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "storage/data_storage.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"

#include <memory>

namespace wz::anti_phishing::heuristic {

class ServiceObjectFactory final
    : public updatable_component::IServiceObjectFactory<services::anti_phishing::heuristic::IAntiPhishingService>
{
public:
    // A null locator or loader, or an empty component or database file name, throws
    // oxa::CheckFailedException. A locator without a tracer means no traces.
    ServiceObjectFactory(oxa::IServiceLocator* locator, const HeuristicSettings& settings,
                         std::shared_ptr<IModuleLoader> loader);
    ServiceObjectFactory(const ServiceObjectFactory&) = delete;
    ServiceObjectFactory& operator=(const ServiceObjectFactory&) = delete;
    ~ServiceObjectFactory() override;

    // A new engine service built from `storage`. Every failure is an exception: a null storage
    // oxa::CheckFailedException, a failed load or call oxa::CheckResultFailedException, a missing
    // host service oxa::GetInterfaceException, a service factory that is not one
    // oxa::BadQueryInterfaceException, a database missing from the storage the storage reader's
    // oxa::ResultCodeException with 0x8000004C.
    oxa::objptr_t<services::anti_phishing::heuristic::IAntiPhishingService>
    CreateServiceObject(storage::IDataStorage* storage) override;

private:
    oxa::objptr_t<services::anti_phishing::heuristic::IAntiPhishingService>
    CreateAntiPhishingServiceObject(storage::IDataStorage* storage);
    oxa::objptr_t<services::anti_phishing::heuristic::IAntiPhishingServiceFactory>
    CreateAntiPhishingServiceFactory(oxa::module_exports::GetObjectFactoryFunction getObjectFactory);

    const oxa::objptr_t<oxa::IServiceLocator> m_locator;
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    const HeuristicSettings m_settings;
    const std::shared_ptr<IModuleLoader> m_loader;
    oxa::platform::RecursiveLock m_lock;
    // Of the last build. The module goes after the service factory, whose code it holds.
    oxa::objptr_t<app_core::ILoadedModule> m_module;
    oxa::objptr_t<services::anti_phishing::heuristic::IAntiPhishingServiceFactory> m_serviceFactory;
};

} // namespace wz::anti_phishing::heuristic
