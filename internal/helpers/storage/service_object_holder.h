// A service that is built from a whole component storage of the host, and the holder through
// which its users reach the current one. Service is the service's interface.
//
// The holder builds the first service object on first use, with the storage of its component,
// and then always holds one; the updatable component (updatable_component.h) hands it newer ones
// when the storage content changes. Users keep the object they got until they release it. Any
// thread: the holder's lock serializes building, handing out and replacing the service, and is
// held during the first build.
#pragma once

#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/helpers/storage/method_name.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage/data_storage.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace wz::updatable_component {

// Builds a complete service object from a storage; may take long. Shared by its users.
template <class Service>
struct IServiceObjectFactory
{
    virtual ~IServiceObjectFactory() = default;
    // A failure is an exception.
    virtual oxa::objptr_t<Service> CreateServiceObject(storage::IDataStorage* storage) = 0;
};

// Where the users of a service find its current object. Shared by its users.
template <class Service>
struct IServiceObjectHolder
{
    virtual ~IServiceObjectHolder() = default;
    // The current service object, with a reference for the caller.
    virtual oxa::objptr_t<Service> GetService() = 0;
    // Makes `service` the current object; callers that hold the old one keep using it.
    virtual void SetService(const oxa::objptr_t<Service>& service) = 0;
};

template <class Service>
class ServiceObjectHolder final : public IServiceObjectHolder<Service>
{
public:
    // Holds no service, no factory and no component name until configured. A null locator throws
    // oxa::CheckFailedException; `tracer` may be null.
    ServiceObjectHolder(oxa::IServiceLocator* locator, oxa::ITracer* tracer);

    // Builds the first object when none is held: through the factory, with the storage of the
    // component. A failure of the build (also an empty component name) propagates; the holder
    // stays empty and the next call tries again. A factory that answers no object fails the
    // build with oxa::CheckFailedException.
    oxa::objptr_t<Service> GetService() override;
    void SetService(const oxa::objptr_t<Service>& service) override;

    // Names the component and the factory that later builds use and marks the holder configured;
    // the current service object, if any, stays. A null factory throws oxa::CheckFailedException.
    void Configure(const oxa::string16_t& componentName, std::shared_ptr<IServiceObjectFactory<Service>> factory);
    bool IsConfigured() const;

private:
    static constexpr std::string_view ClassName = "wz::updatable_component::ServiceObjectHolder";

    const oxa::objptr_t<oxa::IServiceLocator> m_locator;
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    mutable oxa::platform::RecursiveLock m_lock;
    std::shared_ptr<IServiceObjectFactory<Service>> m_factory;
    oxa::objptr_t<Service> m_service;
    oxa::string16_t m_componentName;
    bool m_configured = false;
};

// Definitions.

template <class Service>
ServiceObjectHolder<Service>::ServiceObjectHolder(oxa::IServiceLocator* locator, oxa::ITracer* tracer)
    : m_locator(locator), m_tracer(tracer)
{
    oxa::Check(locator != nullptr);
}

template <class Service>
oxa::objptr_t<Service> ServiceObjectHolder<Service>::GetService()
{
    const std::lock_guard lock(m_lock);
    if (m_service) {
        return m_service;
    }
    constexpr auto Method = detail::MethodOf<Service>(ClassName, "GetService");
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Detail, Method, " component name = ", m_componentName,
                       ", opening storage..");
    oxa::string16_t path;
    const auto storage = data_storage_reader::OpenComponentStorage(m_locator.Get(), m_componentName, &path);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Detail, Method, " component storage path = ", path);
    oxa::Check(m_factory != nullptr);
    auto created = m_factory->CreateServiceObject(storage.Get());
    oxa::Check(static_cast<bool>(created));
    m_service = std::move(created);
    return m_service;
}

template <class Service>
void ServiceObjectHolder<Service>::SetService(const oxa::objptr_t<Service>& service)
{
    oxa::objptr_t<Service> replaced = service;
    {
        const std::lock_guard lock(m_lock);
        m_service.Swap(replaced);
    }
    // The old object goes, if this was its last reference, outside the lock.
}

template <class Service>
void ServiceObjectHolder<Service>::Configure(const oxa::string16_t& componentName,
                                             std::shared_ptr<IServiceObjectFactory<Service>> factory)
{
    oxa::Check(factory != nullptr);
    oxa::string16_t name = componentName;
    const std::lock_guard lock(m_lock);
    m_componentName.swap(name);
    m_factory.swap(factory);
    m_configured = true;
}

template <class Service>
bool ServiceObjectHolder<Service>::IsConfigured() const
{
    const std::lock_guard lock(m_lock);
    return m_configured;
}

} // namespace wz::updatable_component
