// cDrList<T>, the array member of drovan structures: elements of one fixed size on the drovan
// heap, with the used and the allocated size in bytes. Elements are built in place with their
// defaults, copied as fields are (serializable.h) and destroyed in place; a list of owned object
// pointers frees its objects with it. One thread at a time.
#pragma once

#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/types.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace drovan {

#pragma pack(push, 4)

template <class T>
struct cDrList
{
    static_assert(std::is_nothrow_default_constructible_v<T> && std::is_nothrow_move_constructible_v<T>,
                  "elements are built and moved in place where no failure can be reported");

    static constexpr std::uint32_t ElementSize = sizeof(T);

    // Null while nothing was allocated.
    T* data = nullptr;
    std::uint32_t usedBytes = 0;
    std::uint32_t allocatedBytes = 0;

    cDrList() noexcept = default;
    // Throws the heap's failure (ThrowFailure) when the copy cannot be made whole.
    cDrList(const cDrList& other)
    {
        if (const error_t code = Assign(other); Failed(code)) {
            Release();
            ThrowFailure(code);
        }
    }
    // Members are copied rather than exchanged: in a structure packed to 4 the data pointer may
    // not be aligned for a reference to it (64-bit builds).
    cDrList(cDrList&& other) noexcept
        : data(other.data), usedBytes(other.usedBytes), allocatedBytes(other.allocatedBytes)
    {
        other.data = nullptr;
        other.usedBytes = 0;
        other.allocatedBytes = 0;
    }
    cDrList& operator=(const cDrList&) = delete;
    // Destroys this list's elements and frees its array, then takes over `other`'s.
    cDrList& operator=(cDrList&& other) noexcept
    {
        if (&other != this) {
            Release();
            data = other.data;
            usedBytes = other.usedBytes;
            allocatedBytes = other.allocatedBytes;
            other.data = nullptr;
            other.usedBytes = 0;
            other.allocatedBytes = 0;
        }
        return *this;
    }
    ~cDrList()
    {
        Release();
    }

    std::uint32_t size() const noexcept // NOLINT(readability-identifier-naming): a container's name.
    {
        return usedBytes / ElementSize;
    }
    T* begin() noexcept // NOLINT(readability-identifier-naming)
    {
        return data;
    }
    T* end() noexcept // NOLINT(readability-identifier-naming)
    {
        return data + size();
    }
    const T* begin() const noexcept // NOLINT(readability-identifier-naming)
    {
        return data;
    }
    const T* end() const noexcept // NOLINT(readability-identifier-naming)
    {
        return data + size();
    }
    T& operator[](std::uint32_t index) noexcept
    {
        return data[index];
    }
    const T& operator[](std::uint32_t index) const noexcept
    {
        return data[index];
    }

    // Room for exactly `count` elements. The elements move to the new array; a failure answers
    // the heap's code and leaves the list as it was.
    error_t Reserve(std::uint32_t count) noexcept
    {
        if (count <= allocatedBytes / ElementSize) {
            return error::Ok;
        }
        if (count > std::numeric_limits<std::uint32_t>::max() / ElementSize) {
            return error::OutOfMemory;
        }
        void* block = nullptr;
        if (const error_t code = HeapAlloc(&block, count * ElementSize); Failed(code)) {
            return code;
        }
        T* const moved = static_cast<T*>(block);
        for (std::uint32_t index = 0; index < size(); ++index) {
            new (moved + index) T(std::move(data[index]));
            DestroyElement(data[index]);
        }
        if (data != nullptr) {
            HeapFree(data);
        }
        data = moved;
        allocatedBytes = count * ElementSize;
        return error::Ok;
    }

    // A new element with its defaults after the last; a full list first grows to twice its
    // count and two. Null when it cannot grow.
    T* Append() noexcept
    {
        if (usedBytes == allocatedBytes && Failed(Reserve(size() * 2 + 2))) {
            return nullptr;
        }
        T* const element = new (data + size()) T();
        usedBytes += ElementSize;
        return element;
    }

    // Appends one element per value of `values`, in order, each built with its defaults and then
    // given to `fill` with its value. Room for all of them is made first, so a list that cannot
    // hold them all answers the heap's code before any is added.
    template <class Range, class Fill>
    error_t AppendEach(const Range& values, Fill&& fill) noexcept
    {
        const auto count = static_cast<std::uint64_t>(std::size(values));
        if (count > std::numeric_limits<std::uint32_t>::max() - size()) {
            return error::OutOfMemory;
        }
        if (const error_t code = Reserve(size() + static_cast<std::uint32_t>(count)); Failed(code)) {
            return code;
        }
        for (const auto& value : values) {
            fill(*Append(), value);
        }
        return error::Ok;
    }

    // Makes this list a copy of `source`: elements on both sides are assigned, further ones
    // appended, surplus ones destroyed. A list that cannot grow answers the heap's code and keeps
    // its elements; a failing element copy answers its code and leaves the list destroyable.
    error_t Assign(const cDrList& source) noexcept
    {
        if (&source == this) {
            return error::Ok;
        }
        if (const error_t code = Reserve(source.size()); Failed(code)) {
            return code;
        }
        const std::uint32_t common = std::min(size(), source.size());
        for (std::uint32_t index = 0; index < common; ++index) {
            if (const error_t code = detail::AssignField(data[index], source.data[index]); Failed(code)) {
                return code;
            }
        }
        Truncate(source.size());
        while (size() < source.size()) {
            T* const element = new (data + size()) T();
            usedBytes += ElementSize;
            if (const error_t code = detail::AssignField(*element, source.data[size() - 1]); Failed(code)) {
                return code;
            }
        }
        return error::Ok;
    }

    // Destroys the elements from `count` on, last first; the array stays. A list of `count` or
    // fewer elements stays as it is.
    void Truncate(std::uint32_t count) noexcept
    {
        while (size() > count) {
            usedBytes -= ElementSize;
            DestroyElement(data[size()]);
        }
    }

private:
    // An element is destroyed as the type it was built as; the qualified call says so.
    static void DestroyElement(T& element) noexcept
    {
        element.T::~T();
    }

    void Release() noexcept
    {
        for (T& element : *this) {
            DestroyElement(element);
        }
        if (data != nullptr) {
            HeapFree(data);
        }
        data = nullptr;
        usedBytes = 0;
        allocatedBytes = 0;
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(cDrList<std::uint32_t>) == 12);
#endif

} // namespace drovan
