#include "internal/oxa/record_stream.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>

namespace oxa::tracer {

namespace {

// The flag values of the standard streams that the host's tooling knows.
namespace flag {
constexpr std::uint32_t SkipWhitespace = 0x1;
constexpr std::uint32_t ShowBase = 0x8;
constexpr std::uint32_t Left = 0x40;
constexpr std::uint32_t Right = 0x80;
constexpr std::uint32_t Internal = 0x100;
constexpr std::uint32_t Decimal = 0x200;
constexpr std::uint32_t Octal = 0x400;
constexpr std::uint32_t Hexadecimal = 0x800;
constexpr std::uint32_t Scientific = 0x1000;
constexpr std::uint32_t Fixed = 0x2000;

constexpr std::uint32_t AdjustField = Left | Right | Internal;
constexpr std::uint32_t BaseField = Decimal | Octal | Hexadecimal;
constexpr std::uint32_t FloatField = Scientific | Fixed;
} // namespace flag

constexpr std::uint32_t OctalBase = 8;
constexpr std::uint32_t DecimalBase = 10;
constexpr std::uint32_t HexBase = 16;
constexpr std::uint32_t InitialFlags = flag::Decimal | flag::SkipWhitespace;
constexpr std::uint32_t InitialPrecision = 6;
constexpr std::uint32_t ResultCodeDigits = 8;
constexpr std::uint64_t MaxRecordSize = std::numeric_limits<std::uint32_t>::max();
constexpr std::string_view NullText = "(null)";
constexpr std::string_view HexPrefix = "0x";
constexpr char Digits[] = "0123456789abcdef";
// Enough for a 64-bit value in octal.
constexpr std::size_t MaxDigits = 22;

struct Manipulator
{
    std::ios_base& (*function)(std::ios_base&);
    std::uint32_t field;
    std::uint32_t value;
};

constexpr Manipulator Manipulators[] = {
    {std::hex, flag::BaseField, flag::Hexadecimal},
    {std::oct, flag::BaseField, flag::Octal},
    {std::dec, flag::BaseField, flag::Decimal},
    {std::showbase, flag::ShowBase, flag::ShowBase},
    {std::left, flag::AdjustField, flag::Left},
    {std::right, flag::AdjustField, flag::Right},
    {std::internal, flag::AdjustField, flag::Internal},
    {std::fixed, flag::FloatField, flag::Fixed},
    {std::scientific, flag::FloatField, flag::Scientific},
};

struct DigitBuffer
{
    char digits[MaxDigits];

    std::string_view Format(std::uint64_t value, std::uint32_t base) noexcept
    {
        char* first = std::end(digits);
        do {
            *--first = Digits[value % base];
            value /= base;
        } while (value != 0);
        return {first, static_cast<std::size_t>(std::end(digits) - first)};
    }
};

} // namespace

RecordStream::RecordStream(ITracer* tracer, std::uint32_t level) noexcept
    : m_tracer(tracer), m_flags(InitialFlags), m_precision(InitialPrecision)
{
    if (m_tracer == nullptr) {
        return;
    }
    // A pointer that is not null would ask to grow a record.
    char* buffer = nullptr;
    if (m_tracer->GetRecord(level, &buffer, InitialCapacity) == result::Ok) {
        m_buffer = buffer;
    }
}

char* RecordStream::Append(std::uint64_t count) noexcept
{
    if (m_buffer == nullptr) {
        return nullptr;
    }
    const std::uint64_t need = std::uint64_t{m_used} + count;
    if (need > MaxRecordSize) {
        return nullptr;
    }
    if (need > m_capacity) {
        const auto capacity =
            static_cast<std::uint32_t>(std::min(std::max(2 * std::uint64_t{m_capacity}, need), MaxRecordSize));
        // The record stays where it was unless the tracer grants the growth.
        char* grown = m_buffer;
        if (m_tracer->GetRecord(trace_level::Grow, &grown, capacity) != result::Ok || grown == nullptr) {
            m_used = 0;
            m_capacity = 0;
            return nullptr;
        }
        m_buffer = grown;
        m_capacity = capacity;
    }
    char* room = m_buffer + m_used;
    m_used = static_cast<std::uint32_t>(need);
    return room;
}

char* RecordStream::WriteField(std::string_view prefix, std::uint64_t textLength) noexcept
{
    const std::uint64_t length = prefix.size() + textLength;
    const std::uint64_t pad = m_width > length ? m_width - length : 0;
    m_width = 0;
    char* out = Append(pad + length);
    if (out == nullptr) {
        return nullptr;
    }
    const auto adjust = m_flags & flag::AdjustField;
    if (adjust != flag::Left && adjust != flag::Internal) {
        out = std::fill_n(out, pad, m_fill);
    }
    out = std::copy(prefix.begin(), prefix.end(), out);
    if (adjust == flag::Internal) {
        out = std::fill_n(out, pad, m_fill);
    }
    if (adjust == flag::Left) {
        std::fill_n(out + textLength, pad, m_fill);
    }
    return out;
}

void RecordStream::WriteText(std::string_view text) noexcept
{
    char* out = WriteField({}, text.size());
    if (out != nullptr) {
        std::copy(text.begin(), text.end(), out);
    }
}

std::uint32_t RecordStream::Base() const noexcept
{
    if ((m_flags & flag::Octal) != 0) {
        return OctalBase;
    }
    if ((m_flags & flag::Hexadecimal) != 0) {
        return HexBase;
    }
    return DecimalBase;
}

void RecordStream::WriteUnsigned(std::uint64_t magnitude, bool negative) noexcept
{
    const auto base = Base();
    std::string_view prefix;
    if (negative) {
        prefix = "-";
    } else if ((m_flags & flag::ShowBase) != 0 && base == HexBase) {
        prefix = HexPrefix;
    } else if ((m_flags & flag::ShowBase) != 0 && base == OctalBase) {
        prefix = "0";
    }
    DigitBuffer buffer;
    const auto digits = buffer.Format(magnitude, base);
    char* out = WriteField(prefix, digits.size());
    if (out != nullptr) {
        std::copy(digits.begin(), digits.end(), out);
    }
}

RecordStream& RecordStream::operator<<(const char* text) noexcept
{
    WriteText(text == nullptr ? NullText : std::string_view(text));
    return *this;
}

RecordStream& RecordStream::operator<<(const char16_t* text) noexcept
{
    if (text == nullptr) {
        WriteText(NullText);
        return *this;
    }
    return *this << std::u16string_view(text);
}

RecordStream& RecordStream::operator<<(std::string_view text) noexcept
{
    WriteText(text);
    return *this;
}

RecordStream& RecordStream::operator<<(std::u16string_view text) noexcept
{
    char* out = WriteField({}, wz::helpers::Utf8Length(text));
    if (out != nullptr) {
        wz::helpers::EncodeUtf8(text, out);
    }
    return *this;
}

RecordStream& RecordStream::operator<<(const string8_t& text) noexcept
{
    WriteText(text.view());
    return *this;
}

RecordStream& RecordStream::operator<<(const string16_t& text) noexcept
{
    return *this << text.view();
}

RecordStream& RecordStream::operator<<(std::int32_t value) noexcept
{
    // Hexadecimal and octal show a negative value as its two's complement, as the standard streams do.
    if (value < 0 && Base() == DecimalBase) {
        WriteUnsigned(0U - static_cast<std::uint32_t>(value), true);
    } else {
        WriteUnsigned(static_cast<std::uint32_t>(value), false);
    }
    return *this;
}

RecordStream& RecordStream::operator<<(std::uint32_t value) noexcept
{
    WriteUnsigned(value, false);
    return *this;
}

RecordStream& RecordStream::operator<<(std::int64_t value) noexcept
{
    if (value < 0 && Base() == DecimalBase) {
        WriteUnsigned(0U - static_cast<std::uint64_t>(value), true);
    } else {
        WriteUnsigned(static_cast<std::uint64_t>(value), false);
    }
    return *this;
}

RecordStream& RecordStream::operator<<(std::uint64_t value) noexcept
{
    WriteUnsigned(value, false);
    return *this;
}

RecordStream& RecordStream::operator<<(std::uint8_t value) noexcept
{
    WriteUnsigned(value, false);
    return *this;
}

RecordStream& RecordStream::operator<<(bool value) noexcept
{
    WriteUnsigned(value ? 1 : 0, false);
    return *this;
}

RecordStream& RecordStream::operator<<(Code code) noexcept
{
    WriteResultCode(code.value);
    return *this;
}

RecordStream& RecordStream::operator<<(const void* pointer) noexcept
{
    WritePointer(pointer);
    return *this;
}

RecordStream& RecordStream::operator<<(const Exception& exception) noexcept
{
    if (m_buffer == nullptr) {
        return *this;
    }
    try {
        const auto text = exception.GetFullText();
        WriteText(text.view());
    } catch (...) {
        // Out of memory: the record goes on without the text.
        return *this;
    }
    return *this;
}

RecordStream& RecordStream::operator<<(std::ios_base& (*manipulator)(std::ios_base&)) noexcept
{
    const auto* known = std::find_if(std::begin(Manipulators), std::end(Manipulators),
                                     [&](const Manipulator& entry) { return entry.function == manipulator; });
    if (known != std::end(Manipulators)) {
        m_flags = (m_flags & ~known->field) | known->value;
    }
    return *this;
}

RecordStream& RecordStream::operator<<(Width width) noexcept
{
    m_width = width.value;
    return *this;
}

RecordStream& RecordStream::operator<<(Precision precision) noexcept
{
    m_precision = precision.value;
    return *this;
}

RecordStream& RecordStream::operator<<(Fill fill) noexcept
{
    m_fill = fill.value;
    return *this;
}

void RecordStream::WriteResultCode(result_t code) noexcept
{
    WriteText(HexPrefix);
    const auto flags = m_flags;
    const auto fill = m_fill;
    // Right-adjusted whatever the stream's adjustment: left-adjusted zeros would read as another code.
    m_flags = (flags & ~(flag::ShowBase | flag::BaseField | flag::AdjustField)) | flag::Hexadecimal | flag::Right;
    m_width = ResultCodeDigits;
    m_fill = '0';
    WriteUnsigned(static_cast<std::uint32_t>(code), false);
    m_flags = flags;
    m_fill = fill;
}

void RecordStream::WritePointer(const void* pointer) noexcept
{
    DigitBuffer buffer;
    const auto digits = buffer.Format(std::bit_cast<std::uintptr_t>(pointer), HexBase);
    char* out = WriteField(HexPrefix, digits.size());
    if (out != nullptr) {
        std::copy(digits.begin(), digits.end(), out);
    }
}

void RecordStream::Commit() noexcept
{
    if (m_tracer != nullptr && m_buffer != nullptr) {
        m_tracer->Commit(m_buffer, m_used);
    }
    m_buffer = nullptr;
}

void WriteCheckFailure(RecordStream& record, const char* file, std::int32_t line, const char* expression,
                       const char* condition, result_t result) noexcept
{
    record << file << ":" << std::dec << line << "(" << expression << "),(" << condition
           << ") failed: result = " << Code{result};
}

void WriteCheckFailure(RecordStream& record, const char* file, std::int32_t line, const char* expression,
                       const char* condition, std::uint8_t result) noexcept
{
    record << file << ":" << std::dec << line << "(" << expression << "),(" << condition
           << ") failed: result = " << result;
}

} // namespace oxa::tracer
