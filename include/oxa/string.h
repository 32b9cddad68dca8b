// The framework's string, in an 8-bit and a 16-bit form: the type of every text in settings,
// records and interface arguments. Memory comes from the string's allocator (Allocator<C>).
//
// Layout, shared with the host: data pointer, u32 length, u32 capacity, allocator, 16-byte inline
// buffer. Texts of up to 15 8-bit or 7 16-bit characters live in the inline buffer. The character
// at index length is always zero. 8-bit characters compare as signed bytes, 16-bit ones as
// unsigned code units. Not locked: one thread at a time, or under its owner's lock.
//
// Failures: no memory throws std::bad_alloc; a length beyond the limits throws std::length_error,
// a position beyond the length std::out_of_range, each with the operation's own text (for
// example "oxa::basic_string_t::append()"). A failed growth leaves the string as it was.
#pragma once

#include "oxa/allocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

namespace oxa::types {

// NOLINTBEGIN(readability-identifier-naming): a container keeps the standard names, so that the
// standard algorithms and range-for work on it.
template <class C>
class basic_string_t
{
public:
    using value_type = C;
    using size_type = std::uint32_t;
    using allocator_type = Allocator<C>;
    using iterator = C*;
    using const_iterator = const C*;

    // "Not found", and "up to the end" as a count.
    static constexpr size_type npos = 0xFFFFFFFF;
    static constexpr size_type InlineCapacity = 16 / sizeof(C) - 1;

    basic_string_t() noexcept;
    // The text up to its terminator; null gives an empty string.
    basic_string_t(const C* text, const allocator_type& allocator = {}); // NOLINT(google-explicit-constructor)
    basic_string_t(const C* text, size_type count, const allocator_type& allocator = {});
    basic_string_t(size_type count, C character, const allocator_type& allocator = {});
    template <std::input_iterator Iterator>
    basic_string_t(Iterator first, Iterator last, const allocator_type& allocator = {});
    explicit basic_string_t(std::basic_string_view<C> text, const allocator_type& allocator = {});
    // Shares the source's allocator.
    basic_string_t(const basic_string_t& other);
    // Shares the source's allocator and takes over its heap buffer; the source is left empty.
    basic_string_t(basic_string_t&& other) noexcept;
    // With different allocators the target becomes a copy made with the source's allocator; with
    // equal ones it reuses its own buffer when that is large enough.
    basic_string_t& operator=(const basic_string_t& other);
    basic_string_t& operator=(basic_string_t&& other) noexcept;
    basic_string_t& operator=(const C* text);
    ~basic_string_t();

    basic_string_t& assign(const C* text);
    template <std::input_iterator Iterator>
    basic_string_t& assign(Iterator first, Iterator last);

    // The source may lie inside the string itself.
    basic_string_t& append(const C* text, size_type count);
    basic_string_t& append(const C* text);
    basic_string_t& append(const basic_string_t& other, size_type pos = 0, size_type count = npos);
    basic_string_t& append(std::basic_string_view<C> text);
    template <std::input_iterator Iterator>
    basic_string_t& append(Iterator first, Iterator last);
    basic_string_t& operator+=(const basic_string_t& other);
    basic_string_t& operator+=(const C* text);
    basic_string_t& operator+=(C character);
    void push_back(C character);

    basic_string_t& insert(size_type pos, const C* text, size_type count);
    // Removes up to `count` characters at `pos`.
    basic_string_t& erase(size_type pos, size_type count = npos);
    basic_string_t& replace(size_type pos, size_type count, const basic_string_t& text);
    void resize(size_type count, C character = C());
    void reserve(size_type capacity);
    void clear() noexcept;
    void swap(basic_string_t& other) noexcept;

    // A new string on the process heap, whatever this string's allocator.
    basic_string_t substr(size_type pos = 0, size_type count = npos) const;

    // -1, 0 or 1; the shorter of two texts that agree orders first.
    int compare(size_type pos, size_type count, const C* text, size_type textCount) const;
    int compare(const basic_string_t& other) const noexcept;

    size_type find(const C* text, size_type pos, size_type count) const noexcept;
    size_type find(const basic_string_t& text, size_type pos = 0) const noexcept;
    size_type find(C character, size_type pos = 0) const noexcept;
    size_type find_first_of(const C* set, size_type pos = 0) const noexcept;
    size_type find_first_not_of(const C* set, size_type pos = 0) const noexcept;

    const C* data() const noexcept
    {
        return m_data;
    }
    C* data() noexcept
    {
        return m_data;
    }
    const C* c_str() const noexcept
    {
        return m_data;
    }
    size_type size() const noexcept
    {
        return m_length;
    }
    size_type length() const noexcept
    {
        return m_length;
    }
    size_type capacity() const noexcept
    {
        return m_capacity;
    }
    bool empty() const noexcept
    {
        return m_length == 0;
    }
    const allocator_type& get_allocator() const noexcept
    {
        return m_allocator;
    }
    std::basic_string_view<C> view() const noexcept
    {
        return {m_data, m_length};
    }

    C* begin() noexcept
    {
        return m_data;
    }
    C* end() noexcept
    {
        return m_data + m_length;
    }
    const C* begin() const noexcept
    {
        return m_data;
    }
    const C* end() const noexcept
    {
        return m_data + m_length;
    }
    C& operator[](size_type index) noexcept
    {
        return m_data[index];
    }
    const C& operator[](size_type index) const noexcept
    {
        return m_data[index];
    }

private:
    using Traits = std::char_traits<C>;

    // Holds an old heap buffer until the operation that outgrew it has finished reading from it.
    class DeferredFree;

    // The longest text that growth may reach, and the longest that a constructor may make.
    static constexpr size_type GrowthLimit = sizeof(C) == 1 ? 0xFFFFFFFDU : 0x7FFFFFFEU;
    static constexpr size_type ConstructionLimit = sizeof(C) == 1 ? 0xFFFFFFFEU : 0x7FFFFFFFU;

    bool IsInline() const noexcept;
    bool OwnsHeapBuffer() const noexcept;
    bool Holds(const C* text) const noexcept;
    void SetLength(size_type length) noexcept;
    // The capacity that growth to `needed` characters takes; beyond the limit throws `what`.
    size_type GrownCapacity(std::uint64_t needed, const char* what) const;
    // Installs `buffer`; the old one goes to `deferred`, or is freed when that is null.
    void ReplaceBuffer(C* buffer, size_type capacity, DeferredFree* deferred) noexcept;
    void Reallocate(size_type capacity, DeferredFree* deferred);
    void FreeBuffer() noexcept;
    // Takes the text of `other`, which is left empty; this string holds no heap buffer.
    void TakeOver(basic_string_t& other) noexcept;
    void AssignChars(const C* text, size_type count);
    void ReserveExtra(size_type extra, DeferredFree* deferred);
    void ResizeExtraAt(size_type pos, size_type count, size_type extra, DeferredFree* deferred);

    C* m_data;
    size_type m_length;
    size_type m_capacity;
    allocator_type m_allocator;
    C m_inline[InlineCapacity + 1];
};

template <class C>
bool operator==(const basic_string_t<C>& left, const basic_string_t<C>& right) noexcept;
template <class C>
bool operator==(const basic_string_t<C>& left, const C* right) noexcept;
template <class C>
bool operator<(const basic_string_t<C>& left, const basic_string_t<C>& right) noexcept;

// The left operand is copied, keeping its allocator, and the right one appended.
template <class C>
basic_string_t<C> operator+(const basic_string_t<C>& left, const basic_string_t<C>& right);
template <class C>
basic_string_t<C> operator+(const basic_string_t<C>& left, const C* right);
template <class C>
basic_string_t<C> operator+(basic_string_t<C>&& left, const C* right);
// A copy of `right`, with its allocator, with `left` in front (wildcard host masks: "*." + host).
template <class C>
basic_string_t<C> operator+(const C* left, const basic_string_t<C>& right);

// Definitions.

namespace detail {

// A terminated text's length; null is empty. A length beyond 32 bits becomes npos, which every
// length limit refuses.
template <class C>
std::uint32_t TextLength(const C* text) noexcept
{
    if (text == nullptr) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(std::char_traits<C>::length(text), std::numeric_limits<std::uint32_t>::max()));
}

// The order of one character: 8-bit characters as signed bytes, 16-bit ones as unsigned units.
template <class C>
constexpr int CharacterOrder(C character) noexcept
{
    if constexpr (sizeof(C) == 1) {
        return static_cast<signed char>(character);
    } else {
        return static_cast<std::uint16_t>(character);
    }
}

template <class C>
int CompareTexts(const C* left, std::uint32_t leftCount, const C* right, std::uint32_t rightCount) noexcept
{
    const std::uint32_t common = std::min(leftCount, rightCount);
    for (std::uint32_t index = 0; index < common; ++index) {
        const int leftOrder = CharacterOrder(left[index]);
        const int rightOrder = CharacterOrder(right[index]);
        if (leftOrder != rightOrder) {
            return leftOrder < rightOrder ? -1 : 1;
        }
    }
    if (leftCount == rightCount) {
        return 0;
    }
    return leftCount < rightCount ? -1 : 1;
}

} // namespace detail

template <class C>
class basic_string_t<C>::DeferredFree
{
public:
    explicit DeferredFree(allocator_type& allocator) noexcept : m_allocator(allocator)
    {}
    DeferredFree(const DeferredFree&) = delete;
    DeferredFree& operator=(const DeferredFree&) = delete;
    ~DeferredFree()
    {
        Take(nullptr);
    }

    // Frees what was held before.
    void Take(C* block) noexcept
    {
        m_allocator.deallocate(std::exchange(m_block, block), 0);
    }

private:
    allocator_type& m_allocator;
    C* m_block = nullptr;
};

template <class C>
basic_string_t<C>::basic_string_t() noexcept
    : m_data(m_inline), m_length(0), m_capacity(InlineCapacity), m_allocator(), m_inline{}
{}

template <class C>
basic_string_t<C>::basic_string_t(const C* text, const allocator_type& allocator)
    : basic_string_t(nullptr, 0, allocator)
{
    append(text);
}

template <class C>
basic_string_t<C>::basic_string_t(const C* text, size_type count, const allocator_type& allocator)
    : m_data(m_inline), m_length(0), m_capacity(InlineCapacity), m_allocator(allocator), m_inline{}
{
    if (count > ConstructionLimit) {
        throw std::length_error("oxa::basic_string_t constructor");
    }
    if (count > InlineCapacity) {
        m_data = m_allocator.allocate(std::size_t{count} + 1);
        m_capacity = count;
    }
    Traits::copy(m_data, text, count);
    SetLength(count);
}

template <class C>
basic_string_t<C>::basic_string_t(size_type count, C character, const allocator_type& allocator)
    : basic_string_t(nullptr, 0, allocator)
{
    if (count > ConstructionLimit) {
        throw std::length_error("oxa::basic_string_t fill constructor");
    }
    if (count > InlineCapacity) {
        m_data = m_allocator.allocate(std::size_t{count} + 1);
        m_capacity = count;
    }
    Traits::assign(m_data, count, character);
    SetLength(count);
}

template <class C>
template <std::input_iterator Iterator>
basic_string_t<C>::basic_string_t(Iterator first, Iterator last, const allocator_type& allocator)
    : basic_string_t(nullptr, 0, allocator)
{
    append(first, last);
}

template <class C>
basic_string_t<C>::basic_string_t(std::basic_string_view<C> text, const allocator_type& allocator)
    // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): the count goes with the pointer.
    : basic_string_t(text.data(), static_cast<size_type>(std::min<std::size_t>(text.size(), npos)), allocator)
{}

template <class C>
basic_string_t<C>::basic_string_t(const basic_string_t& other) : basic_string_t(nullptr, 0, other.m_allocator)
{
    append(other.m_data, other.m_length);
}

template <class C>
basic_string_t<C>::basic_string_t(basic_string_t&& other) noexcept
    // The source keeps its allocator, so that it can be used again.
    // NOLINTNEXTLINE(performance-move-constructor-init)
    : m_data(m_inline), m_length(0), m_capacity(InlineCapacity), m_allocator(other.m_allocator), m_inline{}
{
    TakeOver(other);
}

template <class C>
basic_string_t<C>& basic_string_t<C>::operator=(const basic_string_t& other)
{
    if (this == &other) {
        return *this;
    }
    if (!(m_allocator == other.m_allocator)) {
        basic_string_t copy(other);
        swap(copy);
        return *this;
    }
    AssignChars(other.m_data, other.m_length);
    return *this;
}

template <class C>
basic_string_t<C>& basic_string_t<C>::operator=(basic_string_t&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    FreeBuffer();
    m_allocator = other.m_allocator;
    TakeOver(other);
    return *this;
}

template <class C>
basic_string_t<C>& basic_string_t<C>::operator=(const C* text)
{
    assign(text);
    return *this;
}

template <class C>
basic_string_t<C>::~basic_string_t()
{
    FreeBuffer();
}

template <class C>
basic_string_t<C>& basic_string_t<C>::assign(const C* text)
{
    AssignChars(text, detail::TextLength(text));
    return *this;
}

template <class C>
template <std::input_iterator Iterator>
basic_string_t<C>& basic_string_t<C>::assign(Iterator first, Iterator last)
{
    if constexpr (std::contiguous_iterator<Iterator> && std::is_same_v<std::iter_value_t<Iterator>, C>) {
        const auto count = static_cast<std::size_t>(last - first);
        AssignChars(std::to_address(first), static_cast<size_type>(std::min<std::size_t>(count, npos)));
    } else {
        const basic_string_t text(first, last, m_allocator);
        AssignChars(text.m_data, text.m_length);
    }
    return *this;
}

template <class C>
basic_string_t<C>& basic_string_t<C>::append(const C* text, size_type count)
{
    if (count == 0) {
        return *this;
    }
    DeferredFree deferred(m_allocator);
    ReserveExtra(count, &deferred);
    Traits::copy(m_data + m_length, text, count);
    SetLength(m_length + count);
    return *this;
}

template <class C>
basic_string_t<C>& basic_string_t<C>::append(const C* text)
{
    return append(text, detail::TextLength(text));
}

template <class C>
basic_string_t<C>& basic_string_t<C>::append(const basic_string_t& other, size_type pos, size_type count)
{
    if (pos > other.m_length) {
        throw std::out_of_range("oxa::basic_string_t::append()");
    }
    return append(other.m_data + pos, std::min(count, other.m_length - pos));
}

template <class C>
basic_string_t<C>& basic_string_t<C>::append(std::basic_string_view<C> text)
{
    const auto count = static_cast<size_type>(std::min<std::size_t>(text.size(), npos));
    return append(text.data(), count); // NOLINT(bugprone-suspicious-stringview-data-usage): the count goes with it.
}

template <class C>
template <std::input_iterator Iterator>
basic_string_t<C>& basic_string_t<C>::append(Iterator first, Iterator last)
{
    if constexpr (std::contiguous_iterator<Iterator> && std::is_same_v<std::iter_value_t<Iterator>, C>) {
        const auto count = static_cast<std::size_t>(last - first);
        return append(std::to_address(first), static_cast<size_type>(std::min<std::size_t>(count, npos)));
    } else if constexpr (std::forward_iterator<Iterator>) {
        const auto distance = static_cast<std::size_t>(std::ranges::distance(first, last));
        const auto count = static_cast<size_type>(std::min<std::size_t>(distance, npos));
        // The range may run over this string's own characters, backwards say.
        DeferredFree deferred(m_allocator);
        ReserveExtra(count, &deferred);
        C* out = m_data + m_length;
        for (; first != last; ++first, ++out) {
            *out = static_cast<C>(*first);
        }
        SetLength(m_length + count);
        return *this;
    } else {
        for (; first != last; ++first) {
            push_back(static_cast<C>(*first));
        }
        return *this;
    }
}

template <class C>
basic_string_t<C>& basic_string_t<C>::operator+=(const basic_string_t& other)
{
    return append(other.m_data, other.m_length);
}

template <class C>
basic_string_t<C>& basic_string_t<C>::operator+=(const C* text)
{
    return append(text);
}

template <class C>
basic_string_t<C>& basic_string_t<C>::operator+=(C character)
{
    push_back(character);
    return *this;
}

template <class C>
void basic_string_t<C>::push_back(C character)
{
    append(&character, 1);
}

template <class C>
basic_string_t<C>& basic_string_t<C>::insert(size_type pos, const C* text, size_type count)
{
    if (pos > m_length) {
        throw std::out_of_range("oxa::basic_string_t::insert");
    }
    if constexpr (sizeof(C) == 2) {
        if (std::uint64_t{m_length} + count > GrowthLimit) {
            throw std::length_error("oxa::basic_string_t::insert");
        }
    }
    if (count == 0) {
        return *this;
    }
    if (Holds(text)) {
        // Opening the gap moves the source, or frees it.
        const basic_string_t copy(text, count, m_allocator);
        return insert(pos, copy.m_data, count);
    }
    ResizeExtraAt(pos, 0, count, nullptr);
    Traits::copy(m_data + pos, text, count);
    return *this;
}

template <class C>
basic_string_t<C>& basic_string_t<C>::erase(size_type pos, size_type count)
{
    if (pos > m_length) {
        throw std::out_of_range("oxa::basic_string_t::erase_impl");
    }
    if (count == 0) {
        return *this;
    }
    const size_type rest = m_length - pos;
    if (count >= rest) {
        SetLength(pos);
        return *this;
    }
    Traits::move(m_data + pos, m_data + pos + count, rest - count);
    SetLength(m_length - count);
    return *this;
}

template <class C>
basic_string_t<C>& basic_string_t<C>::replace(size_type pos, size_type count, const basic_string_t& text)
{
    if (pos > m_length) {
        throw std::out_of_range("oxa::basic_string_t::replace");
    }
    if (&text == this) {
        return replace(pos, count, basic_string_t(text));
    }
    const size_type replaced = std::min(count, m_length - pos);
    if (text.m_length > replaced) {
        ResizeExtraAt(pos, replaced, text.m_length - replaced, nullptr);
        Traits::copy(m_data + pos, text.m_data, text.m_length);
        return *this;
    }
    Traits::copy(m_data + pos, text.m_data, text.m_length);
    return erase(pos + text.m_length, replaced - text.m_length);
}

template <class C>
void basic_string_t<C>::resize(size_type count, C character)
{
    if (count <= m_length) {
        SetLength(count);
        return;
    }
    const size_type extra = count - m_length;
    ReserveExtra(extra, nullptr);
    Traits::assign(m_data + m_length, extra, character);
    SetLength(count);
}

template <class C>
void basic_string_t<C>::reserve(size_type capacity)
{
    if (capacity <= m_capacity) {
        return;
    }
    if (capacity > GrowthLimit) {
        throw std::length_error("oxa::basic_string_t::reserve_extra()");
    }
    Reallocate(capacity, nullptr);
}

template <class C>
void basic_string_t<C>::clear() noexcept
{
    SetLength(0);
}

template <class C>
void basic_string_t<C>::swap(basic_string_t& other) noexcept
{
    if (this == &other) {
        return;
    }
    const bool thisInline = IsInline();
    const bool otherInline = other.IsInline();
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_allocator, other.m_allocator);
    std::swap(m_inline, other.m_inline);
    // Each pointer must point into its own inline buffer again.
    if (thisInline) {
        other.m_data = other.m_inline;
    }
    if (otherInline) {
        m_data = m_inline;
    }
}

template <class C>
basic_string_t<C> basic_string_t<C>::substr(size_type pos, size_type count) const
{
    if (pos > m_length) {
        throw std::out_of_range("oxa::basic_string_t::append()");
    }
    basic_string_t result;
    result.append(m_data + pos, std::min(count, m_length - pos));
    return result;
}

template <class C>
int basic_string_t<C>::compare(size_type pos, size_type count, const C* text, size_type textCount) const
{
    if (pos > m_length) {
        throw std::out_of_range("oxa::basic_string_t::compare");
    }
    return detail::CompareTexts(m_data + pos, std::min(count, m_length - pos), text, textCount);
}

template <class C>
int basic_string_t<C>::compare(const basic_string_t& other) const noexcept
{
    return detail::CompareTexts(m_data, m_length, other.m_data, other.m_length);
}

template <class C>
typename basic_string_t<C>::size_type basic_string_t<C>::find(const C* text, size_type pos,
                                                              size_type count) const noexcept
{
    if (pos > m_length) {
        return npos;
    }
    if (count == 0) {
        return pos;
    }
    if (m_length - pos < count) {
        return npos;
    }
    const size_type last = m_length - count;
    for (size_type index = pos; index <= last; ++index) {
        if (m_data[index] == text[0] && Traits::compare(m_data + index, text, count) == 0) {
            return index;
        }
    }
    return npos;
}

template <class C>
typename basic_string_t<C>::size_type basic_string_t<C>::find(const basic_string_t& text, size_type pos) const noexcept
{
    return find(text.m_data, pos, text.m_length);
}

template <class C>
typename basic_string_t<C>::size_type basic_string_t<C>::find(C character, size_type pos) const noexcept
{
    if (pos >= m_length) {
        return npos;
    }
    const C* found = Traits::find(m_data + pos, m_length - pos, character);
    return found == nullptr ? npos : static_cast<size_type>(found - m_data);
}

template <class C>
typename basic_string_t<C>::size_type basic_string_t<C>::find_first_of(const C* set, size_type pos) const noexcept
{
    const std::size_t setLength = detail::TextLength(set);
    for (size_type index = pos; index < m_length; ++index) {
        if (Traits::find(set, setLength, m_data[index]) != nullptr) {
            return index;
        }
    }
    return npos;
}

template <class C>
typename basic_string_t<C>::size_type basic_string_t<C>::find_first_not_of(const C* set, size_type pos) const noexcept
{
    const std::size_t setLength = detail::TextLength(set);
    for (size_type index = pos; index < m_length; ++index) {
        if (Traits::find(set, setLength, m_data[index]) == nullptr) {
            return index;
        }
    }
    return npos;
}

template <class C>
bool basic_string_t<C>::IsInline() const noexcept
{
    return m_data == m_inline;
}

template <class C>
bool basic_string_t<C>::OwnsHeapBuffer() const noexcept
{
    return m_capacity != 0 && !IsInline();
}

template <class C>
bool basic_string_t<C>::Holds(const C* text) const noexcept
{
    const std::less<const C*> before;
    return !before(text, m_data) && before(text, m_data + m_capacity + 1);
}

template <class C>
void basic_string_t<C>::SetLength(size_type length) noexcept
{
    m_length = length;
    m_data[length] = C();
}

template <class C>
typename basic_string_t<C>::size_type basic_string_t<C>::GrownCapacity(std::uint64_t needed, const char* what) const
{
    if (needed > GrowthLimit) {
        throw std::length_error(what);
    }
    const std::uint64_t doubled = std::min<std::uint64_t>(2 * std::uint64_t{m_capacity}, GrowthLimit);
    return static_cast<size_type>(std::max(doubled, needed));
}

template <class C>
void basic_string_t<C>::ReplaceBuffer(C* buffer, size_type capacity, DeferredFree* deferred) noexcept
{
    const bool owned = OwnsHeapBuffer();
    C* old = std::exchange(m_data, buffer);
    m_capacity = capacity;
    if (!owned) {
        return;
    }
    if (deferred != nullptr) {
        deferred->Take(old);
        return;
    }
    m_allocator.deallocate(old, 0);
}

template <class C>
void basic_string_t<C>::Reallocate(size_type capacity, DeferredFree* deferred)
{
    C* buffer = m_allocator.allocate(std::size_t{capacity} + 1);
    Traits::copy(buffer, m_data, std::size_t{m_length} + 1);
    ReplaceBuffer(buffer, capacity, deferred);
}

template <class C>
void basic_string_t<C>::FreeBuffer() noexcept
{
    if (OwnsHeapBuffer()) {
        m_allocator.deallocate(m_data, std::size_t{m_capacity} + 1);
    }
    m_data = m_inline;
    m_capacity = InlineCapacity;
    SetLength(0);
}

template <class C>
void basic_string_t<C>::TakeOver(basic_string_t& other) noexcept
{
    if (other.OwnsHeapBuffer()) {
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_length = other.m_length;
    } else {
        Traits::copy(m_inline, other.m_data, std::size_t{other.m_length} + 1);
        m_length = other.m_length;
    }
    other.m_data = other.m_inline;
    other.m_capacity = InlineCapacity;
    other.SetLength(0);
}

template <class C>
void basic_string_t<C>::AssignChars(const C* text, size_type count)
{
    if (count <= m_capacity) {
        Traits::move(m_data, text, count);
        SetLength(count);
        return;
    }
    const size_type capacity = GrownCapacity(count, "oxa::basic_string_t::resize_extra_at");
    C* buffer = m_allocator.allocate(std::size_t{capacity} + 1);
    // The text may lie in the old buffer; it is copied before that is freed.
    Traits::copy(buffer, text, count);
    ReplaceBuffer(buffer, capacity, nullptr);
    SetLength(count);
}

template <class C>
void basic_string_t<C>::ReserveExtra(size_type extra, DeferredFree* deferred)
{
    if (m_capacity - m_length >= extra) {
        return;
    }
    Reallocate(GrownCapacity(std::uint64_t{m_length} + extra, "oxa::basic_string_t::reserve_extra()"), deferred);
}

template <class C>
void basic_string_t<C>::ResizeExtraAt(size_type pos, size_type count, size_type extra, DeferredFree* deferred)
{
    const size_type tail = m_length - pos - count;
    if (m_capacity - m_length >= extra) {
        Traits::move(m_data + pos + count + extra, m_data + pos + count, tail);
        SetLength(m_length + extra);
        return;
    }
    const size_type capacity = GrownCapacity(std::uint64_t{m_length} + extra, "oxa::basic_string_t::resize_extra_at");
    C* buffer = m_allocator.allocate(std::size_t{capacity} + 1);
    Traits::copy(buffer, m_data, pos);
    Traits::copy(buffer + pos + count + extra, m_data + pos + count, tail);
    const size_type length = m_length + extra;
    ReplaceBuffer(buffer, capacity, deferred);
    SetLength(length);
}

template <class C>
bool operator==(const basic_string_t<C>& left, const basic_string_t<C>& right) noexcept
{
    return left.view() == right.view();
}

template <class C>
bool operator==(const basic_string_t<C>& left, const C* right) noexcept
{
    return left.view() == std::basic_string_view<C>(right, detail::TextLength(right));
}

template <class C>
bool operator<(const basic_string_t<C>& left, const basic_string_t<C>& right) noexcept
{
    return left.compare(right) < 0;
}

template <class C>
basic_string_t<C> operator+(const basic_string_t<C>& left, const basic_string_t<C>& right)
{
    basic_string_t<C> result(left);
    result += right;
    return result;
}

template <class C>
basic_string_t<C> operator+(const basic_string_t<C>& left, const C* right)
{
    basic_string_t<C> result(left);
    result += right;
    return result;
}

template <class C>
basic_string_t<C> operator+(basic_string_t<C>&& left, const C* right)
{
    basic_string_t<C> result(std::move(left));
    result += right;
    return result;
}

template <class C>
basic_string_t<C> operator+(const C* left, const basic_string_t<C>& right)
{
    basic_string_t<C> result(right);
    result.insert(0, left, detail::TextLength(left));
    return result;
}
// NOLINTEND(readability-identifier-naming)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(basic_string_t<char>) == 32, "the host shares the 32-byte string layout");
static_assert(sizeof(basic_string_t<char16_t>) == 32, "the host shares the 32-byte string layout");
#endif

} // namespace oxa::types

namespace oxa {

using string8_t = types::basic_string_t<char>;
using string16_t = types::basic_string_t<char16_t>;

} // namespace oxa
