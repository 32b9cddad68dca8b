#include "facade_desktop/anti_phishing/heuristic/service_object_factory.h"

#include "facade_desktop/anti_phishing/heuristic/module_bound_engine.h"
#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/io.h"

#include <mutex>
#include <utility>

namespace wz::anti_phishing::heuristic {

namespace {

namespace engine = services::anti_phishing::heuristic;
using oxa::trace_level::Detail;
using oxa::trace_level::Info;
using oxa::tracer::Trace;

constexpr const char* CreateServiceObjectName =
    "wz::anti_phishing::heuristic::ServiceObjectFactory::CreateServiceObject";
constexpr const char* CreateObjectName =
    "wz::anti_phishing::heuristic::ServiceObjectFactory::CreateAntiPhishingServiceObject";
constexpr const char* CreateFactoryName =
    "wz::anti_phishing::heuristic::ServiceObjectFactory::CreateAntiPhishingServiceFactory";

// The object `iid` of the factory of class `classId` that a module's exported function gives, made
// with `locator`; the module's factory is released again.
oxa::objptr_t<oxa::IObject> CreateInstanceDirect(oxa::IServiceLocator* locator,
                                                 oxa::module_exports::GetObjectFactoryFunction getObjectFactory,
                                                 oxa::clsid_t classId, oxa::iid_t iid)
{
    oxa::Check(locator != nullptr);
    oxa::Check(getObjectFactory != nullptr);
    oxa::objptr_t<oxa::IObjectFactory> factory;
    const oxa::result_t found = getObjectFactory(locator, classId, factory.Receive());
    if (oxa::Failed(found)) {
        factory.Detach();
        throw oxa::CheckResultFailedException(found);
    }
    oxa::Check(static_cast<bool>(factory));
    oxa::objptr_t<oxa::IObject> object;
    const oxa::result_t created = factory->CreateInstance(locator, iid, object.ReceiveObject());
    if (oxa::Failed(created)) {
        object.Detach();
        throw oxa::CheckResultFailedException(created);
    }
    return object;
}

} // namespace

ServiceObjectFactory::ServiceObjectFactory(oxa::IServiceLocator* locator, const HeuristicSettings& settings,
                                           std::shared_ptr<IModuleLoader> loader)
    : m_locator(locator),
      m_tracer(oxa::TryGetInterface<oxa::ITracer>(locator)),
      m_settings(settings),
      m_loader(std::move(loader))
{
    oxa::Check(locator != nullptr);
    oxa::Check(!m_settings.componentName.empty());
    oxa::Check(!m_settings.databaseFileName.empty());
    oxa::Check(m_loader != nullptr);
}

ServiceObjectFactory::~ServiceObjectFactory() = default;

oxa::objptr_t<engine::IAntiPhishingService> ServiceObjectFactory::CreateServiceObject(storage::IDataStorage* storage)
{
    Trace(m_tracer.Get(), Info, CreateServiceObjectName);
    oxa::Check(storage != nullptr);
    return CreateAntiPhishingServiceObject(storage);
}

oxa::objptr_t<engine::IAntiPhishingService>
ServiceObjectFactory::CreateAntiPhishingServiceObject(storage::IDataStorage* storage)
{
    oxa::Check(storage != nullptr);
    Trace(m_tracer.Get(), Detail, CreateObjectName, " reading service module from storage..");
    oxa::objptr_t<app_core::ILoadedModule> module = m_loader->Load(storage);
    Trace(m_tracer.Get(), Detail, CreateObjectName, " load module complete..");

    void* exported = nullptr;
    oxa::CheckResult(module->GetExport(oxa::module_exports::GetObjectFactoryName, &exported));
    // The module's export is reached through the loader's untyped address.
    const auto getObjectFactory =
        reinterpret_cast<oxa::module_exports::GetObjectFactoryFunction>(exported); // NOLINT(*-reinterpret-cast)
    oxa::objptr_t<engine::IAntiPhishingServiceFactory> serviceFactory =
        CreateAntiPhishingServiceFactory(getObjectFactory);

    // The ones they replace go after the lock, the service factory before its module.
    {
        const std::lock_guard lock(m_lock);
        m_serviceFactory.Swap(serviceFactory);
        m_module.Swap(module);
    }
    serviceFactory.Reset();
    module.Reset();
    Trace(m_tracer.Get(), Detail, CreateObjectName, " service is created..");

    Trace(m_tracer.Get(), Detail, CreateObjectName, " reading and unpacking database from storage..");
    const auto database = data_storage_reader::ReadUnpackedFileFromStorage(
        m_locator.Get(), storage, m_settings.databaseDirectory, m_settings.databaseFileName);
    Trace(m_tracer.Get(), Detail, CreateObjectName, " creating anti-phishing service object..");

    // The service factory and the module that holds its code, as one pair.
    {
        const std::lock_guard lock(m_lock);
        serviceFactory = oxa::query_interface_cast<engine::IAntiPhishingServiceFactory>(m_serviceFactory.Get());
        module = m_module;
    }
    oxa::objptr_t<engine::IAntiPhishingService> service;
    const oxa::result_t created = serviceFactory->CreateService(database.Get(), service.Receive());
    if (oxa::Failed(created)) {
        service.Detach();
        throw oxa::CheckResultFailedException(created);
    }
    serviceFactory.Reset();
    auto bound = BindToModule(module, service);
    service.Reset();
    Trace(m_tracer.Get(), Detail, CreateObjectName, " anti-phishing service object successfully created");
    return bound;
}

oxa::objptr_t<engine::IAntiPhishingServiceFactory>
ServiceObjectFactory::CreateAntiPhishingServiceFactory(oxa::module_exports::GetObjectFactoryFunction getObjectFactory)
{
    Trace(m_tracer.Get(), Detail, CreateFactoryName, " creating anti-phishing service factory..");
    const auto object = CreateInstanceDirect(m_locator.Get(), getObjectFactory, engine::EngineServiceFactoryClassId,
                                             engine::IAntiPhishingServiceFactory::Iid);
    auto serviceFactory = oxa::query_interface_cast<engine::IAntiPhishingServiceFactory>(object.Get());
    Trace(m_tracer.Get(), Detail, CreateFactoryName, " anti-phishing service factory successfully created");
    return serviceFactory;
}

} // namespace wz::anti_phishing::heuristic
