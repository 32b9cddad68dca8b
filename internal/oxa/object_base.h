// The object model as the module implements it: how a class becomes a reference-counted object
// with interfaces, how objects are created and destroyed, and the factory that the class table
// hands to the host.
//
// A component class T derives from the interfaces it implements, from an object root and from
// NonCopyable, and names its interfaces in order:
//
//   class IcuInitializer : public wz::icu::IIcuInitializer, public wz::engines::IIcuInitializer,
//                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
//   {
//   public:
//       using Interfaces = oxa::InterfaceList<wz::icu::IIcuInitializer, wz::engines::IIcuInitializer>;
//       explicit IcuInitializer(oxa::IServiceLocator* locator);
//       ...
//   };
//
// The concrete class is always Object<T, Policy>, which adds the reference count, the interface
// lookup and one unit of the module object count. QueryInterface answers the ID 0 with the first
// interface of the list, each listed ID with its interface (an interface without an `Iid` of its
// own only through the ID 0), anything else with 0x80000001, and a null `out` with 0x80000046.
//
// Optional public hooks of T: `result_t FinalConstruct()` runs after construction, with the count
// at 1; a failure (code or exception) releases the object again and is the creation's result.
// `void FinalRelease() noexcept` runs when the last reference goes, before the destructor.
// Deriving from WeaklyReferenced lets weak references watch the object (weak_reference.h).
//
// Reference counts and the module object count are atomic: objects may be shared between threads.
#pragma once

#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/weak_reference.h"
#include "oxa/allocator.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace oxa {

class NonCopyable
{
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

template <class... Interfaces>
struct InterfaceList
{};

// Object root of an object that needs no services: factory objects, null objects.
class NoServiceStrategy
{
public:
    NoServiceStrategy() noexcept = default;
    explicit NoServiceStrategy(IServiceLocator* /*locator*/) noexcept
    {}

    ITracer* Tracer() const noexcept
    {
        return nullptr;
    }
};

// Object root of a component: takes the allocator, the tracer and the locator from the locator
// when it is built (a missing allocator or tracer throws GetInterfaceException) and keeps them,
// unchanged, until it is destroyed.
class CompositeServiceStrategyHelper
{
public:
    explicit CompositeServiceStrategyHelper(IServiceLocator* locator);

    IAllocator* AllocatorService() const noexcept
    {
        return m_allocator.Get();
    }
    ITracer* Tracer() const noexcept
    {
        return m_tracer.Get();
    }
    IServiceLocator* Locator() const noexcept
    {
        return m_locator.Get();
    }

private:
    objptr_t<IAllocator> m_allocator;
    objptr_t<ITracer> m_tracer;
    objptr_t<IServiceLocator> m_locator;
};

template <class Strategy>
class ObjectRootEx : public Strategy
{
public:
    using Strategy::Strategy;

    // Call only inside a catch handler: traces the exception through the object's tracer at level
    // 300 and answers its code.
    result_t ManageException() const noexcept
    {
        return oxa::ManageException(this->Tracer());
    }
};

// Memory from the module's own heap; T is built with what the creator passes.
struct SimpleObjectFactory
{};

// Memory from the host's allocator service of the locator; T is built with the locator.
struct LocatorObjectFactory
{};

template <class T, class Policy>
class Object;

// Creates Object<T, SimpleObjectFactory>(args...) with one reference, in `out`. A failure is
// traced at level 300 as "Exception during object construction: " and the exception's text
// through the tracer of `locator` (when it is not null and has one) and answered as its code.
template <class T, class... Args>
result_t CreateSimpleObject(IServiceLocator* locator, Object<T, SimpleObjectFactory>** out, Args&&... args) noexcept;

// Creates Object<T, LocatorObjectFactory>(locator) with one reference, in `out`; `out` is left
// alone on failure. A locator without an allocator answers its code untraced (a null locator
// 0x80000046); any later failure is traced as above.
template <class T>
result_t CreateLocatorObject(IServiceLocator* locator, Object<T, LocatorObjectFactory>** out) noexcept;

template <class T, class Policy>
class Object final : private detail::ObjectModuleAutoLock, public T
{
public:
    template <class... Args>
    explicit Object(Args&&... args) : T(std::forward<Args>(args)...)
    {}

    std::uint32_t AddRef() noexcept override;
    std::uint32_t Release() noexcept override;
    result_t QueryInterface(iid_t iid, void** out) noexcept override;

private:
    ~Object() = default;

    template <class U, class... Args>
    friend result_t CreateSimpleObject(IServiceLocator*, Object<U, SimpleObjectFactory>**, Args&&...) noexcept;
    template <class U>
    friend result_t CreateLocatorObject(IServiceLocator*, Object<U, LocatorObjectFactory>**) noexcept;

    static constexpr std::uint32_t FinalReleaseReferences = 0x40000000;

    std::atomic<std::uint32_t> m_references{1};
};

// The factory of class T that the class table hands out: it holds no services and creates T
// through the host allocator of the locator it is given.
template <class T>
class GenericObjectFactory : public IObjectFactory, public ObjectRootEx<NoServiceStrategy>, NonCopyable
{
public:
    using Interfaces = InterfaceList<IObjectFactory>;

    // Leaves `out` alone when the creation fails.
    result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept override;
};

// The class-table entry of class T: builds a new factory object and stores its IObjectFactory in
// `out` with the caller's only reference. A failure is traced through `locator` and answered as
// its code, with `out` null.
template <class T>
result_t GetClassObjectFactory(IServiceLocator* locator, IObjectFactory** out) noexcept;

// One class of a feature's class sub-list: the class T under `classId`.
template <class T>
struct ServedClass
{
    clsid_t classId;
};

// A feature's class sub-list: the factory of the first of `served` whose ID is `classId`, as
// GetClassObjectFactory gives it; for an ID none of them has, 0x80000043 with `out` null.
template <class... T>
result_t GetSubListFactory(IServiceLocator* locator, clsid_t classId, IObjectFactory** out,
                           ServedClass<T>... served) noexcept
{
    result_t result = result::NotImplemented;
    *out = nullptr;
    const auto serve = [&]<class U>(ServedClass<U> entry) noexcept {
        if (entry.classId != classId) {
            return false;
        }
        result = GetClassObjectFactory<U>(locator, out);
        return true;
    };
    static_cast<void>((serve(served) || ...));
    return result;
}

} // namespace oxa

// The definitions of the templates follow.

namespace oxa {

namespace detail {

inline constexpr const char* ConstructionFailureMessage = "Exception during object construction: ";

template <class T>
concept HasFinalConstruct = requires(T& object) {
    { object.FinalConstruct() } -> std::same_as<result_t>;
};

template <class T>
concept HasFinalRelease = requires(T& object) { object.FinalRelease(); };

template <class T>
concept HasAllocatorService = requires(const T& object) {
    { object.AllocatorService() } -> std::same_as<IAllocator*>;
};

template <class I, class Concrete>
bool FindListed(Concrete* object, iid_t iid, void*& found) noexcept
{
    // An internal interface without an ID of its own is reached through the ID 0 alone.
    if constexpr (requires { I::Iid; }) {
        if (iid == I::Iid) {
            found = static_cast<I*>(object);
            return true;
        }
    }
    return false;
}

// The interface `iid` of `object` as the caller is to see it, or null.
template <class Concrete, class First, class... Rest>
void* FindInterface(Concrete* object, iid_t iid, InterfaceList<First, Rest...> /*interfaces*/) noexcept
{
    if (iid == 0) {
        return static_cast<First*>(object);
    }
    void* found = nullptr;
    (FindListed<First>(object, iid, found) || ... || FindListed<Rest>(object, iid, found));
    return found;
}

// Runs the FinalConstruct hook of a new object; a failure releases the object again.
template <class T, class Policy>
result_t FinishConstruction(Object<T, Policy>* object, IServiceLocator* locator) noexcept
{
    if constexpr (HasFinalConstruct<T>) {
        result_t code = result::Ok;
        try {
            code = object->FinalConstruct();
        } catch (...) {
            object->Release();
            return oxa::ManageException(locator, ConstructionFailureMessage);
        }
        if (Failed(code)) {
            object->Release();
        }
        return code;
    } else {
        return result::Ok;
    }
}

// Creates T with `locator` and queries it for `iid`; `out` is left alone when the creation fails.
template <class T>
result_t CreateLocatorInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept
{
    Object<T, LocatorObjectFactory>* object = nullptr;
    const result_t created = CreateLocatorObject<T>(locator, &object);
    if (Failed(created)) {
        return created;
    }
    const result_t queried = object->QueryInterface(iid, out);
    object->Release();
    return queried;
}

} // namespace detail

template <class T, class... Args>
result_t CreateSimpleObject(IServiceLocator* locator, Object<T, SimpleObjectFactory>** out, Args&&... args) noexcept
{
    Object<T, SimpleObjectFactory>* object = nullptr;
    try {
        object = new Object<T, SimpleObjectFactory>(std::forward<Args>(args)...);
    } catch (...) {
        return oxa::ManageException(locator, detail::ConstructionFailureMessage);
    }
    const result_t finished = detail::FinishConstruction(object, locator);
    if (Failed(finished)) {
        return finished;
    }
    *out = object;
    return result::Ok;
}

template <class T>
result_t CreateLocatorObject(IServiceLocator* locator, Object<T, LocatorObjectFactory>** out) noexcept
{
    using Created = Object<T, LocatorObjectFactory>;
    static_assert(detail::HasAllocatorService<T>, "the object's memory goes back to the allocator of its object base");
    static_assert(alignof(Created) <= alignof(std::max_align_t), "the host's blocks are aligned for any scalar");
    static_assert(sizeof(Created) <= std::numeric_limits<std::uint32_t>::max());

    if (locator == nullptr) {
        return result::InvalidArgument;
    }
    objptr_t<IAllocator> allocator;
    const result_t found = locator->GetService(IAllocator::Iid, 0, allocator.ReceiveObject());
    if (Failed(found)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        allocator.Detach();
        return found;
    }
    if (!allocator) {
        return result::NotFound;
    }

    void* memory = nullptr;
    Created* object = nullptr;
    try {
        memory = allocator->Alloc(static_cast<std::uint32_t>(sizeof(Created)));
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        object = new (memory) Created(locator);
    } catch (...) {
        if (memory != nullptr) {
            allocator->Free(memory);
        }
        allocator.Reset();
        return oxa::ManageException(locator, detail::ConstructionFailureMessage);
    }
    allocator.Reset();

    const result_t finished = detail::FinishConstruction(object, locator);
    if (Failed(finished)) {
        return finished;
    }
    *out = object;
    return found;
}

template <class T, class Policy>
std::uint32_t Object<T, Policy>::AddRef() noexcept
{
    return m_references.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <class T, class Policy>
std::uint32_t Object<T, Policy>::Release() noexcept
{
    static_assert(std::derived_from<T, WeaklyReferenced> || !std::is_base_of_v<WeaklyReferenced, T>,
                  "WeaklyReferenced must be a public base, or its weak references would revive a dying object");
    std::uint32_t remaining = 0;
    if constexpr (std::derived_from<T, WeaklyReferenced>) {
        // A weak reference takes its reference under the same lock, so it finds the object either
        // still counted or already gone.
        detail::WeakCell& cell = *this->WeakCell();
        const std::lock_guard lock(cell.mutex);
        remaining = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0) {
            cell.alive = false;
        }
    } else {
        remaining = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    if (remaining != 0) {
        return remaining;
    }
    if constexpr (detail::HasFinalRelease<T>) {
        // The hook may take and drop references to the object itself; parked far from zero, the
        // count cannot reach it again and destroy the object twice.
        m_references.store(FinalReleaseReferences, std::memory_order_relaxed);
        this->FinalRelease();
    }
    if constexpr (std::is_same_v<Policy, LocatorObjectFactory>) {
        // The destructor releases the object base's allocator, and the memory still has to go
        // back to it.
        const objptr_t<IAllocator> allocator(this->AllocatorService());
        void* memory = this;
        this->~Object();
        allocator->Free(memory);
    } else {
        delete this;
    }
    return 0;
}

template <class T, class Policy>
result_t Object<T, Policy>::QueryInterface(iid_t iid, void** out) noexcept
{
    if (out == nullptr) {
        return result::InvalidArgument;
    }
    void* found = detail::FindInterface(this, iid, typename T::Interfaces{});
    if (found == nullptr) {
        *out = nullptr;
        return result::NoInterface;
    }
    AddRef();
    *out = found;
    return result::Ok;
}

template <class T>
result_t GenericObjectFactory<T>::CreateInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept
{
    return detail::CreateLocatorInstance<T>(locator, iid, out);
}

template <class T>
result_t GetClassObjectFactory(IServiceLocator* locator, IObjectFactory** out) noexcept
{
    *out = nullptr;
    Object<GenericObjectFactory<T>, SimpleObjectFactory>* factory = nullptr;
    const result_t created = CreateSimpleObject<GenericObjectFactory<T>>(locator, &factory);
    if (Failed(created)) {
        return created;
    }
    void* offered = nullptr;
    const result_t queried = factory->QueryInterface(IObjectFactory::Iid, &offered);
    factory->Release();
    *out = static_cast<IObjectFactory*>(offered);
    return queried;
}

} // namespace oxa
