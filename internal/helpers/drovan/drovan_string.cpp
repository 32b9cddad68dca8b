#include "drovan/root.h"
#include "drovan/string.h"
#include "internal/helpers/drovan/exported_routines.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace drovan {

namespace {

// The largest capacity whose buffer, capacity + 1 two-byte units, a heap size of 32 bits can name.
constexpr std::uint64_t MaximumCapacity =
    (std::numeric_limits<std::uint32_t>::max() - sizeof(char16_t)) / sizeof(char16_t);

// An empty text keeps the buffer for the next one.
void Empty(cDrString16& string) noexcept
{
    if (string.length != 0) {
        string.data[0] = u'\0';
    }
    string.length = 0;
}

// Gives the buffer back; without a root it cannot be freed and the words keep it.
void Release(cDrString16& string) noexcept
{
    if (string.data == nullptr || GlobalRoot() == nullptr) {
        return;
    }
    HeapFree(string.data);
    string.data = nullptr;
    string.length = 0;
    string.capacity = 0;
}

} // namespace

cDrString16::cDrString16(const cDrString16& other)
{
    if (const error_t code = Assign(other); Failed(code)) {
        ThrowFailure(code);
    }
}

// Members are copied rather than exchanged: in a structure packed to 4 the data pointer may not be
// aligned for a reference to it (64-bit builds).
cDrString16::cDrString16(cDrString16&& other) noexcept
    : data(other.data), length(other.length), capacity(other.capacity)
{
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
}

cDrString16& cDrString16::operator=(cDrString16&& other) noexcept
{
    if (&other == this) {
        return *this;
    }
    Release(*this);
    data = other.data;
    length = other.length;
    capacity = other.capacity;
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
    return *this;
}

cDrString16::~cDrString16()
{
    Release(*this);
}

error_t cDrString16::Reserve(std::uint32_t count) noexcept
{
    if (capacity >= count) {
        return error::Ok;
    }
    // The first growth is exact; later ones leave room for half as much again.
    const std::uint64_t grown = capacity == 0 ? count : std::uint64_t{count} + count / 2;
    if (grown > MaximumCapacity) {
        return error::OutOfMemory;
    }
    if (GlobalRoot() == nullptr) {
        return error::NoRoot;
    }
    void* block = nullptr;
    if (const error_t code = HeapRealloc(&block, data, static_cast<std::uint32_t>((grown + 1) * sizeof(char16_t)));
        Failed(code)) {
        return code;
    }
    data = static_cast<char16_t*>(block);
    capacity = static_cast<std::uint32_t>(grown);
    return error::Ok;
}

error_t cDrString16::Assign(const cDrString16& source) noexcept
{
    if (&source == this) {
        return error::Ok;
    }
    if (source.length == 0) {
        Empty(*this);
        return error::Ok;
    }
    if (Failed(Reserve(source.length))) {
        return error::OutOfMemory;
    }
    std::copy_n(source.data, source.length, data);
    length = source.length;
    data[length] = u'\0';
    return error::Ok;
}

error_t cDrString16::AssignText(const char16_t* text) noexcept
{
    if (text == nullptr) {
        Empty(*this);
        return error::Ok;
    }
    return wz::helpers::drovan::AssignTextWithCodePage(*this, text, CodePage::Utf16);
}

error_t cDrString16::AssignText(const char* text) noexcept
{
    if (text == nullptr) {
        Empty(*this);
        return error::Ok;
    }
    return wz::helpers::drovan::AssignTextWithCodePage(*this, text, CodePage::Text8);
}

} // namespace drovan
