// How components reach services and create objects: lookups through the service locator and the
// creation helpers, each turning a failure into the framework exception that says what failed.
#pragma once

#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"

#include <source_location>
#include <tuple>
#include <utility>

namespace oxa {

// The mandatory service I of `locator`, narrowed to the class `classId` when it is not 0. A
// failure throws GetInterfaceException with I's ID and the locator's code (0x80000046 for a null
// locator).
template <class I>
objptr_t<I> GetInterface(IServiceLocator* locator, clsid_t classId = 0,
                         std::source_location where = std::source_location::current());

// The optional service I of `locator` (may be null), or null.
template <class I>
objptr_t<I> TryGetInterface(IServiceLocator* locator) noexcept;

// The tracer of `locator`; a missing one throws RuntimeError "GetTracer error: can't get interface".
objptr_t<ITracer> GetTracer(IServiceLocator* locator, std::source_location where = std::source_location::current());

// `object` queried for I; a failure, or a null `object`, throws BadQueryInterfaceException with
// I's ID.
template <class I>
objptr_t<I> query_interface_cast(IObject* object, // NOLINT(readability-identifier-naming): the framework's cast.
                                 std::source_location where = std::source_location::current());

// A new component T built with `locator` (LocatorObjectFactory), queried for I. A failure throws
// CreateInstanceException with I's ID and the code.
template <class I, class T>
objptr_t<I> CreateInstance(IServiceLocator* locator, std::source_location where = std::source_location::current());

// A new object of the host's `factory`, created with `locator` and queried for I. A failure throws
// CreateInstanceException with I's ID and the code (0x80000046 for a null factory).
template <class I>
objptr_t<I> CreateInstance(IObjectFactory* factory, IServiceLocator* locator,
                           std::source_location where = std::source_location::current());

// A new object T built with `args` on the module heap (SimpleObjectFactory), queried for I; a
// failure is traced through `locator` (may be null) and thrown as CheckResultFailedException.
template <class I, class T, class... Args>
objptr_t<I> CreateObject(IServiceLocator* locator, Args&&... args);

// A new object T built with `locator` (LocatorObjectFactory), handed out as I, after
// T::Initialize(args...); a failed creation throws CheckResultFailedException with its code. An
// exception of Initialize lets the object go with it.
template <class I, class T, class... Args>
objptr_t<I> MakeLocatorObject(IServiceLocator* locator, Args&&... args);

// The object that a host's `call` hands out through its out pointer (`call(I**)`, giving a
// result code). A failure hands out no reference, whatever the call left in the pointer, and
// gives its code; a success that hands out no object gives NotFound, so that no caller reaches
// through a null pointer.
template <class I, class Call>
result_t ReceiveObject(Call&& call, objptr_t<I>& object) noexcept;

// The same, a failure throwing CheckResultFailedException with the code.
template <class I, class Call>
objptr_t<I> RequireObject(Call&& call, std::source_location where = std::source_location::current());

// A mix-in that fetches the mandatory services in this order when it is built.
template <class... Services>
class ServiceProvider
{
public:
    explicit ServiceProvider(IServiceLocator* locator);

    template <class Wanted>
    Wanted* Service() const noexcept
    {
        return std::get<objptr_t<Wanted>>(m_services).Get();
    }

private:
    std::tuple<objptr_t<Services>...> m_services;
};

} // namespace oxa

// The definitions of the templates follow.

namespace oxa {

template <class I>
objptr_t<I> GetInterface(IServiceLocator* locator, clsid_t classId, std::source_location where)
{
    if (locator == nullptr) {
        throw GetInterfaceException(I::Iid, result::InvalidArgument, where);
    }
    objptr_t<I> service;
    const result_t code = locator->GetService(I::Iid, classId, service.ReceiveObject());
    if (Failed(code)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        service.Detach();
        throw GetInterfaceException(I::Iid, code, where);
    }
    // A locator may answer success without a service (the tracer of a wrapper that has none):
    // a mandatory service is then still missing.
    if (!service) {
        throw GetInterfaceException(I::Iid, result::NotFound, where);
    }
    return service;
}

template <class I>
objptr_t<I> TryGetInterface(IServiceLocator* locator) noexcept
{
    objptr_t<I> service;
    if (locator != nullptr && Failed(locator->GetService(I::Iid, 0, service.ReceiveObject()))) {
        service.Detach();
    }
    return service;
}

template <class I, class Call>
result_t ReceiveObject(Call&& call, objptr_t<I>& object) noexcept
{
    I* received = nullptr;
    const result_t code = std::forward<Call>(call)(&received);
    if (Failed(code)) {
        object.Reset();
        return code;
    }
    object = objptr_t<I>::Adopt(received);
    return object ? result::Ok : result::NotFound;
}

template <class I, class Call>
objptr_t<I> RequireObject(Call&& call, std::source_location where)
{
    objptr_t<I> object;
    CheckResult(ReceiveObject<I>(std::forward<Call>(call), object), where);
    return object;
}

template <class I>
objptr_t<I> query_interface_cast(IObject* object, // NOLINT(readability-identifier-naming): the framework's cast.
                                 std::source_location where)
{
    objptr_t<I> result;
    if (object == nullptr || Failed(object->QueryInterface(I::Iid, result.ReceiveObject()))) {
        result.Detach();
        throw BadQueryInterfaceException(I::Iid, where);
    }
    return result;
}

template <class I, class T>
objptr_t<I> CreateInstance(IServiceLocator* locator, std::source_location where)
{
    objptr_t<I> result;
    const result_t code = detail::CreateLocatorInstance<T>(locator, I::Iid, result.ReceiveObject());
    if (Failed(code)) {
        throw CreateInstanceException(I::Iid, code, where);
    }
    return result;
}

template <class I>
objptr_t<I> CreateInstance(IObjectFactory* factory, IServiceLocator* locator, std::source_location where)
{
    if (factory == nullptr) {
        throw CreateInstanceException(I::Iid, result::InvalidArgument, where);
    }
    objptr_t<I> result;
    const result_t code = factory->CreateInstance(locator, I::Iid, result.ReceiveObject());
    if (Failed(code)) {
        // The host's factory may leave anything behind on failure; it carries no reference.
        result.Detach();
        throw CreateInstanceException(I::Iid, code, where);
    }
    return result;
}

template <class I, class T, class... Args>
objptr_t<I> CreateObject(IServiceLocator* locator, Args&&... args)
{
    Object<T, SimpleObjectFactory>* object = nullptr;
    CheckResult(CreateSimpleObject<T>(locator, &object, std::forward<Args>(args)...));
    objptr_t<I> result;
    const result_t queried = object->QueryInterface(I::Iid, result.ReceiveObject());
    object->Release();
    CheckResult(queried);
    return result;
}

template <class I, class T, class... Args>
objptr_t<I> MakeLocatorObject(IServiceLocator* locator, Args&&... args)
{
    Object<T, LocatorObjectFactory>* created = nullptr;
    CheckResult(CreateLocatorObject<T>(locator, &created));
    auto made = objptr_t<I>::Adopt(created);
    created->Initialize(std::forward<Args>(args)...);
    return made;
}

template <class... Services>
ServiceProvider<Services...>::ServiceProvider(IServiceLocator* locator)
{
    // A comma fold runs left to right; a tuple's constructor promises no order.
    ((std::get<objptr_t<Services>>(m_services) = GetInterface<Services>(locator)), ...);
}

} // namespace oxa
