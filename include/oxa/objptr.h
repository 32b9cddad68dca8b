// An owning interface pointer: one reference to one interface, or null.
#pragma once

#include "oxa/object.h"

#include <cstddef>
#include <utility>

namespace oxa {

// Copying adds a reference, destruction releases it. An interface that arrives through an out
// parameter already carries the caller's reference: receive it with `Receive` (or `Adopt` it),
// which does not add another.
template <class I>
class objptr_t
{
public:
    objptr_t() noexcept = default;
    // NOLINTNEXTLINE(google-explicit-constructor): null converts freely.
    objptr_t(std::nullptr_t) noexcept
    {}
    // Adds a reference to `pointer`.
    explicit objptr_t(I* pointer) noexcept : m_pointer(pointer)
    {
        if (m_pointer != nullptr) {
            m_pointer->AddRef();
        }
    }
    objptr_t(const objptr_t& other) noexcept : objptr_t(other.m_pointer)
    {}
    objptr_t(objptr_t&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr))
    {}
    ~objptr_t()
    {
        Reset();
    }

    objptr_t& operator=(const objptr_t& other) noexcept
    {
        if (this != &other) {
            objptr_t(other).Swap(*this);
        }
        return *this;
    }
    objptr_t& operator=(objptr_t&& other) noexcept
    {
        objptr_t(std::move(other)).Swap(*this);
        return *this;
    }
    // Adds a reference to `pointer` before it releases the old one.
    objptr_t& operator=(I* pointer) noexcept
    {
        objptr_t(pointer).Swap(*this);
        return *this;
    }

    // Takes over the reference that `pointer` already carries.
    static objptr_t Adopt(I* pointer) noexcept
    {
        objptr_t result;
        result.m_pointer = pointer;
        return result;
    }

    // Releases what is held and answers the place for an out parameter that delivers a new one.
    I** Receive() noexcept
    {
        Reset();
        return &m_pointer;
    }

    // The same for the `void**` out parameters of QueryInterface and GetService.
    void** ReceiveObject() noexcept
    {
        Reset();
        return reinterpret_cast<void**>(&m_pointer); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    }

    // Gives up the reference without releasing it.
    I* Detach() noexcept
    {
        return std::exchange(m_pointer, nullptr);
    }

    void Reset() noexcept
    {
        if (I* pointer = std::exchange(m_pointer, nullptr); pointer != nullptr) {
            pointer->Release();
        }
    }

    void Swap(objptr_t& other) noexcept
    {
        std::swap(m_pointer, other.m_pointer);
    }

    I* Get() const noexcept
    {
        return m_pointer;
    }
    I* operator->() const noexcept
    {
        return m_pointer;
    }
    I& operator*() const noexcept
    {
        return *m_pointer;
    }
    explicit operator bool() const noexcept
    {
        return m_pointer != nullptr;
    }

    friend bool operator==(const objptr_t& left, const objptr_t& right) noexcept
    {
        return left.m_pointer == right.m_pointer;
    }

private:
    I* m_pointer = nullptr;
};

} // namespace oxa
