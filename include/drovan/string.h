// cDrString16, the text member of drovan structures: 16-bit characters on the drovan heap, NUL-
// terminated whenever it is not empty. Texts reach it through the host's routine that assigns a
// text in a code page; the module uses two code pages.
#pragma once

#include "drovan/types.h"

#include <cstdint>
#include <string_view>

namespace drovan {

enum class CodePage : std::int32_t
{
    // The module's 16-bit texts: UTF-16, little-endian.
    Utf16 = 1200,
    // The module's 8-bit texts, passed as they are.
    Text8 = -14,
};

#pragma pack(push, 4)

struct cDrString16
{
    // Null while nothing was ever allocated.
    char16_t* data = nullptr;
    // In characters, without the terminating NUL.
    std::uint32_t length = 0;
    // In characters; the buffer holds capacity + 1.
    std::uint32_t capacity = 0;

    cDrString16() noexcept = default;
    // Throws the heap's failure (ThrowFailure) when the copy cannot be made.
    cDrString16(const cDrString16& other);
    cDrString16(cDrString16&& other) noexcept;
    // Frees what this string held and takes over `other`'s buffer.
    cDrString16& operator=(cDrString16&& other) noexcept;
    cDrString16& operator=(const cDrString16&) = delete;
    // Frees the buffer through the global root; without a root it is left as it is.
    ~cDrString16();

    // Room for `count` characters: the first growth takes exactly `count`, later ones
    // count + count / 2. Without a root error::NoRoot; a heap failure is answered unchanged.
    error_t Reserve(std::uint32_t count) noexcept;
    // The characters of `source`; an empty source empties this string and keeps its buffer. No
    // room: error::OutOfMemory.
    error_t Assign(const cDrString16& source) noexcept;
    // The NUL-terminated `text` through the host's routine, in code page Utf16; null empties the
    // string.
    error_t AssignText(const char16_t* text) noexcept;
    // The same for an 8-bit text, in code page Text8.
    error_t AssignText(const char* text) noexcept;

    std::u16string_view View() const noexcept
    {
        return data == nullptr ? std::u16string_view() : std::u16string_view(data, length);
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(cDrString16) == 12);
#endif

} // namespace drovan
