// Writing one trace record: the record is asked of the tracer, filled in place and committed.
//
//   oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::Thing::Start", ", url = ", url);
//
// When the level is off the tracer answers no record and nothing is formatted: a disabled trace
// costs one tracer call and no allocation. Writes never throw, and only an exception's text
// allocates: the record grows through the tracer (doubling, from 512 bytes), and a refused growth
// discards the text so far and drops the write; the next write asks again. Numbers follow stream rules (decimal by
// default, lowercase digits, "-" for a negative decimal, two's complement in hex and octal); 16-bit text is written as
// UTF-8; a null text writes "(null)". Records are per call and per thread: a stream has no lock.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <ios>
#include <string_view>

namespace oxa {
class Exception;
}

namespace oxa::tracer {

// Stream manipulators that take a value.
struct Width
{
    std::uint32_t value;
};
struct Precision
{
    std::uint32_t value;
};
struct Fill
{
    char value;
};
// A result code, written as "0x" and 8 lowercase hex digits whatever the stream's flags.
struct Code
{
    result_t value;
};

class RecordStream
{
public:
    static constexpr std::uint32_t InitialCapacity = 512;

    // Asks `tracer` (may be null) for a record at `level`. The caller keeps the tracer alive.
    RecordStream(ITracer* tracer, std::uint32_t level) noexcept;
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;
    // A record that was not committed is lost.
    ~RecordStream() = default;

    // Whether there is a record to fill: false when the level is off.
    explicit operator bool() const noexcept
    {
        return m_buffer != nullptr;
    }

    RecordStream& operator<<(const char* text) noexcept;
    RecordStream& operator<<(const char16_t* text) noexcept;
    RecordStream& operator<<(std::string_view text) noexcept;
    RecordStream& operator<<(std::u16string_view text) noexcept;
    RecordStream& operator<<(const string8_t& text) noexcept;
    RecordStream& operator<<(const string16_t& text) noexcept;
    RecordStream& operator<<(std::int32_t value) noexcept;
    RecordStream& operator<<(std::uint32_t value) noexcept;
    RecordStream& operator<<(std::int64_t value) noexcept;
    RecordStream& operator<<(std::uint64_t value) noexcept;
    // Written as a number, not as a character.
    RecordStream& operator<<(std::uint8_t value) noexcept;
    RecordStream& operator<<(bool value) noexcept;
    RecordStream& operator<<(Code code) noexcept;
    RecordStream& operator<<(const void* pointer) noexcept;
    // The exception's full text.
    RecordStream& operator<<(const Exception& exception) noexcept;
    // hex, oct, dec, showbase, left, right, internal, fixed and scientific; any other is ignored.
    RecordStream& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) noexcept;
    RecordStream& operator<<(Width width) noexcept;
    RecordStream& operator<<(Precision precision) noexcept;
    RecordStream& operator<<(Fill fill) noexcept;

    void WriteResultCode(result_t code) noexcept;
    // "0x" and as many lowercase hex digits as the value needs.
    void WritePointer(const void* pointer) noexcept;

    // Hands the record to the tracer; afterwards the stream has no record.
    void Commit() noexcept;

private:
    // Room for `count` more bytes, growing the record when needed; null when the write is dropped.
    char* Append(std::uint64_t count) noexcept;
    // Writes the padding and the prefix of a field whose text takes `textLength` bytes, and
    // answers where the text goes; null when the write is dropped.
    char* WriteField(std::string_view prefix, std::uint64_t textLength) noexcept;
    void WriteText(std::string_view text) noexcept;
    void WriteUnsigned(std::uint64_t magnitude, bool negative) noexcept;
    std::uint32_t Base() const noexcept;

    ITracer* m_tracer;
    char* m_buffer = nullptr;
    std::uint32_t m_capacity = InitialCapacity;
    std::uint32_t m_used = 0;
    std::uint32_t m_flags;
    std::uint32_t m_precision = 6;
    std::uint32_t m_width = 0;
    char m_fill = ' ';
};

// Writes `args` into one record at `level` and commits it; nothing happens when the level is off.
template <class... Args>
void Trace(ITracer* tracer, std::uint32_t level, const Args&... args) noexcept
{
    RecordStream record(tracer, level);
    if (!record) {
        return;
    }
    (record << ... << args);
    record.Commit();
}

// The record of a failed check: file ":" line "(" expression "),(" condition ") failed: result = "
// and the code. The boolean form writes the 8-bit value as a number instead.
void WriteCheckFailure(RecordStream& record, const char* file, std::int32_t line, const char* expression,
                       const char* condition, result_t result) noexcept;
void WriteCheckFailure(RecordStream& record, const char* file, std::int32_t line, const char* expression,
                       const char* condition, std::uint8_t result) noexcept;

} // namespace oxa::tracer
