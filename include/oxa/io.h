// The framework's byte stream: a reference-counted object with a 64-bit position and size. Host
// services hand the module files of their storage this way; the module makes memory and file
// streams of its own. Reading at or past the end is no failure: it answers 0 with 0 bytes done.
// Not locked: one user at a time.
#pragma once

#include "oxa/object.h"

#include <cstdint>

namespace oxa {

struct IIO : IObject
{
    static constexpr iid_t Iid = 0x0000000A;

    enum Origin : std::uint32_t
    {
        FromBegin = 0,
        FromCurrent = 1,
        FromEnd = 2
    };

    virtual result_t Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept = 0;
    virtual result_t Write(const void* buffer, std::uint32_t count, std::uint32_t* done) noexcept = 0;
    // `position` may be null.
    virtual result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept = 0;
    virtual result_t GetPosition(std::uint64_t* position) noexcept = 0;
    virtual result_t GetSize(std::uint64_t* size) noexcept = 0;
    virtual result_t SetSize(std::uint64_t size) noexcept = 0;
    virtual result_t Flush() noexcept = 0;
};

} // namespace oxa
