// Memory for the framework's containers and records: from the host's allocator service when a
// component was given one, from the process heap otherwise.
#pragma once

#include "oxa/object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace oxa {

// The host's allocator service. Any thread may call it.
struct IAllocator : IObject
{
    static constexpr iid_t Iid = 0x9CCA5603;

    // Slot 3: a block of at least `size` bytes, or null when there is no memory.
    virtual void* Alloc(std::uint32_t size) noexcept = 0;
    virtual void Reserved4() noexcept = 0;
    // Slot 5: gives back a block that `Alloc` returned. Null is ignored.
    virtual void Free(void* block) noexcept = 0;
};

// `size` bytes from `allocator`, or from the process heap when it is null. No memory throws
// std::bad_alloc; so does a size that the allocator service cannot express.
inline void* AllocateMemory(IAllocator* allocator, std::size_t size);

// Gives `block` back to where `AllocateMemory` took it from.
inline void FreeMemory(IAllocator* allocator, void* block) noexcept;

// An allocator value of the framework containers: one counted reference to the host's allocator
// service, or null for the process heap. Two values are equal when they hold the same service.
// NOLINTBEGIN(readability-identifier-naming): the names a standard allocator must have.
template <class T>
class Allocator
{
public:
    using value_type = T;

    Allocator() noexcept = default;
    explicit Allocator(IAllocator* service) noexcept;
    template <class U>
    explicit Allocator(const Allocator<U>& other) noexcept;
    Allocator(const Allocator& other) noexcept;
    Allocator(Allocator&& other) noexcept;
    Allocator& operator=(const Allocator& other) noexcept;
    Allocator& operator=(Allocator&& other) noexcept;
    ~Allocator();

    // Room for `count` elements; throws std::bad_alloc.
    T* allocate(std::size_t count);
    void deallocate(T* block, std::size_t count) noexcept;

    IAllocator* Service() const noexcept
    {
        return m_service;
    }

    friend bool operator==(const Allocator& left, const Allocator& right) noexcept
    {
        return left.m_service == right.m_service;
    }

private:
    IAllocator* m_service = nullptr;
};

// Definitions.

inline void* AllocateMemory(IAllocator* allocator, std::size_t size)
{
    if (allocator == nullptr) {
        // malloc may answer null for zero bytes; a block must still be a block.
        void* block = std::malloc(size == 0 ? 1 : size);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::bad_alloc();
    }
    void* block = allocator->Alloc(static_cast<std::uint32_t>(size));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

inline void FreeMemory(IAllocator* allocator, void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    if (allocator == nullptr) {
        std::free(block);
        return;
    }
    allocator->Free(block);
}

template <class T>
Allocator<T>::Allocator(IAllocator* service) noexcept : m_service(service)
{
    if (m_service != nullptr) {
        m_service->AddRef();
    }
}

template <class T>
template <class U>
Allocator<T>::Allocator(const Allocator<U>& other) noexcept : Allocator(other.Service())
{}

template <class T>
Allocator<T>::Allocator(const Allocator& other) noexcept : Allocator(other.m_service)
{}

template <class T>
Allocator<T>::Allocator(Allocator&& other) noexcept : m_service(std::exchange(other.m_service, nullptr))
{}

template <class T>
Allocator<T>& Allocator<T>::operator=(const Allocator& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    Allocator copy(other);
    std::swap(m_service, copy.m_service);
    return *this;
}

template <class T>
Allocator<T>& Allocator<T>::operator=(Allocator&& other) noexcept
{
    Allocator moved(std::move(other));
    std::swap(m_service, moved.m_service);
    return *this;
}

template <class T>
Allocator<T>::~Allocator()
{
    if (m_service != nullptr) {
        m_service->Release();
    }
}

template <class T>
T* Allocator<T>::allocate(std::size_t count)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
        throw std::bad_alloc();
    }
    return static_cast<T*>(AllocateMemory(m_service, count * sizeof(T)));
}

template <class T>
void Allocator<T>::deallocate(T* block, std::size_t /*count*/) noexcept
{
    FreeMemory(m_service, block);
}
// NOLINTEND(readability-identifier-naming)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(Allocator<char>) == 4, "an allocator value is one pointer on 32-bit hosts");
#endif

} // namespace oxa
