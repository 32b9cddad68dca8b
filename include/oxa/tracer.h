// The host's tracer: the only place the module writes diagnostic text to. The host decides which
// levels are on and where records go; the module fills records and commits them.
#pragma once

#include "oxa/object.h"

#include <cstdint>

namespace oxa {

namespace trace_level {
inline constexpr std::uint32_t Error = 300;
inline constexpr std::uint32_t Warning = 500;
inline constexpr std::uint32_t Detail = 600;
inline constexpr std::uint32_t Info = 700;
inline constexpr std::uint32_t Verbose = 800;
// Not a level: asks `GetRecord` to grow the record that the buffer already points to.
inline constexpr std::uint32_t Grow = 1000;
} // namespace trace_level

// Any thread may use it at any time.
struct ITracer : IObject
{
    static constexpr iid_t Iid = 0x6EF3329B;

    // Slot 3: on 0, `*buffer` points to a writable record of at least `size` bytes. Any other
    // answer means no record (the level is off, or the tracer failed) and `*buffer` is not to be
    // used. At level Grow, `*buffer` names a record to make at least `size` bytes long, keeping
    // its content; the record may move, and `*buffer` then says where to.
    virtual result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept = 0;
    // Slot 4: hands over the record whose first `length` bytes are its UTF-8 text, without a
    // terminator. The caller does not touch the buffer afterwards.
    virtual result_t Commit(char* buffer, std::uint32_t length) noexcept = 0;
};

} // namespace oxa
