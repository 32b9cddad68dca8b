// The framework's vector: the type of every array in settings, records and interface arguments.
// Memory comes from the vector's allocator (Allocator<T>).
//
// Layout, shared with the host: begin, end, capacity end, allocator. An empty vector without a
// block holds three null pointers. Appending grows to the larger of twice the size and the size
// needed; `reserve` and the sized constructor take exactly what is asked for. Elements with owned
// members are relocated by moving them. Not locked: one thread at a time, or under its owner's
// lock.
//
// Failures: no memory throws std::bad_alloc; more than 0xFFFFFFFF / sizeof(T) elements throws
// std::length_error with the operation's own text ("construct", "vector::reserve",
// "vector::append"). A failed operation leaves the vector as it was.
#pragma once

#include "oxa/allocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace oxa::types {

// NOLINTBEGIN(readability-identifier-naming): a container keeps the standard names, so that the
// standard algorithms and range-for work on it.
template <class T>
class vector_t
{
public:
    using value_type = T;
    using size_type = std::uint32_t;
    using allocator_type = Allocator<T>;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_type max_size() noexcept
    {
        return static_cast<size_type>(0xFFFFFFFFU / sizeof(T));
    }

    vector_t() noexcept = default;
    // Room for exactly `capacity` elements, none of them made yet.
    explicit vector_t(const allocator_type& allocator, size_type capacity = 0);
    vector_t(std::initializer_list<T> elements, const allocator_type& allocator = {});
    // Capacity equal to the source's size; shares the source's allocator.
    vector_t(const vector_t& other);
    vector_t(vector_t&& other) noexcept;
    vector_t& operator=(const vector_t& other);
    vector_t& operator=(vector_t&& other) noexcept;
    ~vector_t();

    void reserve(size_type capacity);
    // Appending an element of the vector itself is safe.
    void push_back(const T& value);
    void push_back(T&& value);
    void append(size_type count, const T& value);
    template <std::input_iterator Iterator>
    void append(Iterator first, Iterator last);
    // Shortens, or appends value-initialized elements (zero bytes for plain ones).
    void resize(size_type count);
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator position);
    void clear() noexcept;
    void swap(vector_t& other) noexcept;
    // Adopts a prepared block of elements made with `allocator`.
    void assign_storage(T* begin, T* end, T* capacityEnd, const allocator_type& allocator) noexcept;

    size_type size() const noexcept
    {
        return static_cast<size_type>(m_end - m_begin);
    }
    size_type capacity() const noexcept
    {
        return static_cast<size_type>(m_capacityEnd - m_begin);
    }
    bool empty() const noexcept
    {
        return m_begin == m_end;
    }
    const allocator_type& get_allocator() const noexcept
    {
        return m_allocator;
    }

    T* data() noexcept
    {
        return m_begin;
    }
    const T* data() const noexcept
    {
        return m_begin;
    }
    T* begin() noexcept
    {
        return m_begin;
    }
    T* end() noexcept
    {
        return m_end;
    }
    const T* begin() const noexcept
    {
        return m_begin;
    }
    const T* end() const noexcept
    {
        return m_end;
    }
    T& operator[](size_type index) noexcept
    {
        return m_begin[index];
    }
    const T& operator[](size_type index) const noexcept
    {
        return m_begin[index];
    }
    T& front() noexcept
    {
        return *m_begin;
    }
    T& back() noexcept
    {
        return *(m_end - 1);
    }

private:
    // Appends `count` elements that `make` constructs at the address it is given, growing when
    // full; `make` constructs all of them or, throwing, none.
    template <class Make>
    void AppendMade(size_type count, Make make);
    // Destroys the elements and frees the block; the pointers are left as they were.
    void ReleaseStorage() noexcept;

    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_capacityEnd = nullptr;
    allocator_type m_allocator;
};

template <class T>
bool operator==(const vector_t<T>& left, const vector_t<T>& right);

// Definitions.

namespace detail {

// Moves the elements [first, last) into the raw memory at `destination` and destroys the sources.
// Plain elements are copied bytewise.
template <class T>
void Relocate(T* first, T* last,
              T* destination) noexcept(std::is_trivially_copyable_v<T> || std::is_nothrow_move_constructible_v<T>)
{
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (first != last) {
            std::memcpy(destination, first, static_cast<std::size_t>(last - first) * sizeof(T));
        }
    } else if constexpr (std::is_nothrow_move_constructible_v<T>) {
        std::uninitialized_move(first, last, destination);
        std::destroy(first, last);
    } else {
        // A move that may throw half way would lose elements; a copy leaves the sources whole.
        std::uninitialized_copy(first, last, destination);
        std::destroy(first, last);
    }
}

} // namespace detail

template <class T>
vector_t<T>::vector_t(const allocator_type& allocator, size_type capacity) : m_allocator(allocator)
{
    if (capacity > max_size()) {
        throw std::length_error("construct");
    }
    if (capacity == 0) {
        return;
    }
    m_begin = m_allocator.allocate(capacity);
    m_end = m_begin;
    m_capacityEnd = m_begin + capacity;
}

template <class T>
vector_t<T>::vector_t(std::initializer_list<T> elements, const allocator_type& allocator)
    : vector_t(allocator,
               static_cast<size_type>(std::min<std::size_t>(elements.size(), std::numeric_limits<size_type>::max())))
{
    m_end = std::uninitialized_copy(elements.begin(), elements.end(), m_begin);
}

template <class T>
vector_t<T>::vector_t(const vector_t& other) : vector_t(other.m_allocator, other.size())
{
    m_end = std::uninitialized_copy(other.m_begin, other.m_end, m_begin);
}

template <class T>
vector_t<T>::vector_t(vector_t&& other) noexcept
    : m_begin(std::exchange(other.m_begin, nullptr)),
      m_end(std::exchange(other.m_end, nullptr)),
      m_capacityEnd(std::exchange(other.m_capacityEnd, nullptr)),
      // The source keeps its allocator, so that it can be used again.
      m_allocator(other.m_allocator) // NOLINT(performance-move-constructor-init)
{}

template <class T>
vector_t<T>& vector_t<T>::operator=(const vector_t& other)
{
    if (this != &other) {
        vector_t copy(other);
        swap(copy);
    }
    return *this;
}

template <class T>
vector_t<T>& vector_t<T>::operator=(vector_t&& other) noexcept
{
    if (this != &other) {
        vector_t moved(std::move(other));
        swap(moved);
    }
    return *this;
}

template <class T>
vector_t<T>::~vector_t()
{
    ReleaseStorage();
}

template <class T>
void vector_t<T>::reserve(size_type capacity)
{
    if (capacity <= this->capacity()) {
        return;
    }
    if (capacity > max_size()) {
        throw std::length_error("vector::reserve");
    }
    T* block = m_allocator.allocate(capacity);
    const size_type count = size();
    try {
        detail::Relocate(m_begin, m_end, block);
    } catch (...) {
        m_allocator.deallocate(block, capacity);
        throw;
    }
    m_allocator.deallocate(m_begin, this->capacity());
    m_begin = block;
    m_end = block + count;
    m_capacityEnd = block + capacity;
}

template <class T>
void vector_t<T>::push_back(const T& value)
{
    AppendMade(1, [&value](T* at) { std::construct_at(at, value); });
}

template <class T>
void vector_t<T>::push_back(T&& value)
{
    AppendMade(1, [&value](T* at) { std::construct_at(at, std::move(value)); });
}

template <class T>
void vector_t<T>::append(size_type count, const T& value)
{
    AppendMade(count, [count, &value](T* at) { std::uninitialized_fill_n(at, count, value); });
}

template <class T>
template <std::input_iterator Iterator>
void vector_t<T>::append(Iterator first, Iterator last)
{
    if constexpr (std::forward_iterator<Iterator>) {
        const auto count = static_cast<std::uint64_t>(std::ranges::distance(first, last));
        if (count > max_size() - size()) {
            throw std::length_error("vector::append");
        }
        AppendMade(static_cast<size_type>(count), [&first, &last](T* at) { std::uninitialized_copy(first, last, at); });
    } else {
        for (; first != last; ++first) {
            AppendMade(1, [&first](T* at) { std::construct_at(at, *first); });
        }
    }
}

template <class T>
void vector_t<T>::resize(size_type count)
{
    const size_type current = size();
    if (count <= current) {
        std::destroy(m_begin + count, m_end);
        m_end = m_begin + count;
        return;
    }
    const size_type extra = count - current;
    AppendMade(extra, [extra](T* at) { std::uninitialized_value_construct_n(at, extra); });
}

template <class T>
typename vector_t<T>::iterator vector_t<T>::erase(const_iterator first, const_iterator last)
{
    T* from = m_begin + (first - m_begin);
    T* to = m_begin + (last - m_begin);
    if (from == to) {
        return from;
    }
    T* end = std::move(to, m_end, from);
    std::destroy(end, m_end);
    m_end = end;
    return from;
}

template <class T>
typename vector_t<T>::iterator vector_t<T>::erase(const_iterator position)
{
    return erase(position, position + 1);
}

template <class T>
void vector_t<T>::clear() noexcept
{
    std::destroy(m_begin, m_end);
    m_end = m_begin;
}

template <class T>
void vector_t<T>::swap(vector_t& other) noexcept
{
    std::swap(m_begin, other.m_begin);
    std::swap(m_end, other.m_end);
    std::swap(m_capacityEnd, other.m_capacityEnd);
    std::swap(m_allocator, other.m_allocator);
}

template <class T>
void vector_t<T>::assign_storage(T* begin, T* end, T* capacityEnd, const allocator_type& allocator) noexcept
{
    ReleaseStorage();
    m_begin = begin;
    m_end = end;
    m_capacityEnd = capacityEnd;
    m_allocator = allocator;
}

template <class T>
template <class Make>
void vector_t<T>::AppendMade(size_type count, Make make)
{
    const size_type current = size();
    if (count > max_size() - current) {
        throw std::length_error("vector::append");
    }
    if (count == 0) {
        return;
    }
    if (count <= capacity() - current) {
        make(m_end);
        m_end += count;
        return;
    }
    const std::uint64_t needed = std::uint64_t{current} + count;
    const std::uint64_t doubled = std::min<std::uint64_t>(2 * std::uint64_t{current}, max_size());
    const auto capacity = static_cast<size_type>(std::max(doubled, needed));
    T* block = m_allocator.allocate(capacity);
    bool made = false;
    try {
        // The new elements first: they may be copies of elements still in the old block.
        make(block + current);
        made = true;
        detail::Relocate(m_begin, m_end, block);
    } catch (...) {
        if (made) {
            std::destroy_n(block + current, count);
        }
        m_allocator.deallocate(block, capacity);
        throw;
    }
    m_allocator.deallocate(m_begin, this->capacity());
    m_begin = block;
    m_end = block + current + count;
    m_capacityEnd = block + capacity;
}

template <class T>
void vector_t<T>::ReleaseStorage() noexcept
{
    std::destroy(m_begin, m_end);
    m_allocator.deallocate(m_begin, capacity());
}

template <class T>
bool operator==(const vector_t<T>& left, const vector_t<T>& right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
}
// NOLINTEND(readability-identifier-naming)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(vector_t<unsigned char>) == 16, "the host shares the 16-byte vector layout");
#endif

} // namespace oxa::types

namespace oxa {

using bytes_t = types::vector_t<unsigned char>;

} // namespace oxa
