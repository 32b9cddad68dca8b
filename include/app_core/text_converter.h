// The host's text converter: turns 16-bit text into the host's 8-bit forms. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace app_core {

// The 8-bit form that ToMultiByte writes.
enum class MultiByteEncoding : std::uint32_t
{
    Utf8 = 1,
};

struct ITextConverter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x480E498B;

    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: the units [begin, end) in `encoding` into `text`. `context` and `flags` are the
    // host's: the module passes 0 and 1.
    virtual oxa::result_t ToMultiByte(std::uint32_t context, MultiByteEncoding encoding, std::uint32_t flags,
                                      const char16_t* begin, const char16_t* end, oxa::string8_t* text) noexcept = 0;
};

} // namespace app_core
