// Keeps a service that is built from a whole component storage current. The component subscribes
// to the change events of the component's storage; when the host asks it to verify new content it
// builds a complete new service object from it, and when the host commits the change it hands that
// object to the service holder (service_object_holder.h). A failed build leaves no object waiting,
// so the holder keeps its current service. Service is the service's interface.
//
// Storage events arrive on the host's threads. The component's lock guards only the object that
// waits for the commit and the hand-over; the build runs without it. Lock order: the component's
// lock, then the holder's. The subscription ends when the last reference goes, before anything else
// is torn down, and waits for an event in progress; a later event reaches nothing.
#pragma once

#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/helpers/storage/method_name.h"
#include "internal/helpers/storage/scoped_data_storage_subscriber.h"
#include "internal/helpers/storage/service_object_holder.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage/data_storage.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace wz::updatable_component {

template <class Service>
class UpdatableComponent : public storage::IDataStorageEvents,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataStorageEvents>;

    explicit UpdatableComponent(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Keeps the factory, the holder and the storage path of the component `componentName`, then
    // subscribes to that storage's changes, ending any earlier subscription. A null factory or
    // holder or an empty name throws oxa::CheckFailedException; a failure of the storage services
    // is the exception of the storage reader or the subscriber. Not concurrently with itself.
    void Initialize(std::shared_ptr<IServiceObjectFactory<Service>> factory,
                    std::shared_ptr<IServiceObjectHolder<Service>> holder, const oxa::string16_t& componentName);

    // Builds a new service object from `storage` for the next commit.
    oxa::result_t VerifyStorage(storage::IDataStorage* storage) noexcept override;
    // Hands the object of the last verification to the holder; without one nothing changes.
    oxa::result_t ChangesCommited(storage::IDataStorage* storage) noexcept override;

    // Ends the subscription while the whole object still stands, so that an event in progress
    // finishes against it.
    void FinalRelease() noexcept
    {
        m_subscriber.reset();
    }

private:
    static constexpr std::string_view ClassName = "wz::updatable_component::UpdatableComponent";

    oxa::platform::RecursiveLock m_lock;
    std::shared_ptr<IServiceObjectFactory<Service>> m_factory;
    std::shared_ptr<IServiceObjectHolder<Service>> m_holder;
    oxa::string16_t m_storagePath;
    oxa::objptr_t<Service> m_readyToUseInstance;
    std::unique_ptr<ScopedDataStorageSubscriber> m_subscriber;
};

// A new component, made with the allocator service of `locator` and initialized. A null locator
// throws oxa::CheckFailedException, a failing creation oxa::CheckResultFailedException; a failing
// initialization releases the component again and propagates.
template <class Service>
oxa::objptr_t<UpdatableComponent<Service>>
CreateUpdatableComponent(oxa::IServiceLocator* locator, std::shared_ptr<IServiceObjectFactory<Service>> factory,
                         std::shared_ptr<IServiceObjectHolder<Service>> holder, const oxa::string16_t& componentName);

// Definitions.

template <class Service>
void UpdatableComponent<Service>::Initialize(std::shared_ptr<IServiceObjectFactory<Service>> factory,
                                             std::shared_ptr<IServiceObjectHolder<Service>> holder,
                                             const oxa::string16_t& componentName)
{
    constexpr auto Method = detail::MethodOf<Service>(ClassName, "Initialize");
    using oxa::trace_level::Detail;
    using oxa::trace_level::Info;
    using oxa::tracer::Trace;

    oxa::Check(factory != nullptr);
    oxa::Check(holder != nullptr);
    oxa::Check(!componentName.empty());
    Trace(Tracer(), Info, Method);
    Trace(Tracer(), Detail, Method, " component name = ", componentName, ", opening storage..");
    oxa::string16_t path;
    data_storage_reader::OpenComponentStorage(Locator(), componentName, &path);
    Trace(Tracer(), Detail, Method, " component storage path = ", path);

    // An event may arrive as soon as the subscription stands: what it needs is in place before.
    oxa::objptr_t<Service> dropped;
    {
        const std::lock_guard lock(m_lock);
        m_factory = std::move(factory);
        m_holder = std::move(holder);
        m_storagePath = path;
        dropped.Swap(m_readyToUseInstance);
    }
    dropped.Reset();

    Trace(Tracer(), Detail, Method, " subscribing to storage content change..");
    auto subscriber = std::make_unique<ScopedDataStorageSubscriber>(Locator(), path, this);
    // An earlier subscriber ends once the new one stands, and not under the lock: its end waits for
    // an event in progress, which takes the lock.
    m_subscriber.swap(subscriber);
    subscriber.reset();
    Trace(Tracer(), Detail, Method, " subscription succeeded");
    Trace(Tracer(), Info, Method, " succeeded");
}

template <class Service>
oxa::result_t UpdatableComponent<Service>::VerifyStorage(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        constexpr auto Method = detail::MethodOf<Service>(ClassName, "VerifyStorage");
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, Method);
        oxa::Check(storage != nullptr);

        std::shared_ptr<IServiceObjectFactory<Service>> factory;
        oxa::objptr_t<Service> dropped;
        {
            const std::lock_guard lock(m_lock);
            factory = m_factory;
            dropped.Swap(m_readyToUseInstance);
        }
        dropped.Reset();

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, Method, " creating new service object..");
        oxa::Check(factory != nullptr);
        oxa::objptr_t<Service> created = factory->CreateServiceObject(storage);
        // A factory without an object has not verified the content: the update must not go on.
        oxa::Check(static_cast<bool>(created));
        {
            const std::lock_guard lock(m_lock);
            created.Swap(m_readyToUseInstance);
        }
        // `created` now holds what another verification stored meanwhile, released here.
        created.Reset();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, Method, " succeeded");
    });
}

template <class Service>
oxa::result_t UpdatableComponent<Service>::ChangesCommited(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        constexpr auto Method = detail::MethodOf<Service>(ClassName, "ChangesCommited");
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, Method);
        oxa::Check(storage != nullptr);

        oxa::objptr_t<Service> handedOver;
        {
            const std::lock_guard lock(m_lock);
            if (m_readyToUseInstance) {
                m_holder->SetService(m_readyToUseInstance);
                handedOver.Swap(m_readyToUseInstance);
            }
        }
        if (!handedOver) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, Method, " m_readyToUseInstance is null");
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, Method, " succeeded");
    });
}

template <class Service>
oxa::objptr_t<UpdatableComponent<Service>>
CreateUpdatableComponent(oxa::IServiceLocator* locator, std::shared_ptr<IServiceObjectFactory<Service>> factory,
                         std::shared_ptr<IServiceObjectHolder<Service>> holder, const oxa::string16_t& componentName)
{
    oxa::Check(locator != nullptr);
    oxa::Object<UpdatableComponent<Service>, oxa::LocatorObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<UpdatableComponent<Service>>(locator, &created));
    auto component = oxa::objptr_t<UpdatableComponent<Service>>::Adopt(created);
    component->Initialize(std::move(factory), std::move(holder), componentName);
    return component;
}

} // namespace wz::updatable_component
