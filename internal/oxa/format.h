// The argument writers of the framework's text formatter: a string or a number written with a
// width, a fill, an alignment, a precision, a base and a base prefix. There is no format-string
// parser: callers fill one FormatSpec per argument and call the writers one after another.
//
// Padding: pad = width - (prefix + text) when positive. Alignment above 0 pads before the prefix,
// 0 between prefix and text, below 0 after the text. A 16-bit output pads with the fill as UTF-16
// (nothing when it is above U+FFFF); an 8-bit output pads only when the fill has a one-byte locale
// form. Writers fail only when the output cannot grow (std::bad_alloc).
#pragma once

#include "oxa/string.h"

#include <cstdint>
#include <string>

namespace oxa::format::detail {

template <class Output>
struct FormatSpec
{
    Output* output;
    std::uint32_t width = 0;
    std::uint32_t base = 10;
    // String arguments: at most this many characters; negative means up to the terminator.
    std::int32_t precision = -1;
    std::int32_t alignment = 1;
    std::uint32_t fill = U' ';
    // Writes the base prefix: "0x" in base 16, "0" in base 8.
    std::uint8_t alternate = 0;
};

// Each answers the number of characters written.
std::uint32_t WriteStringArgument(const FormatSpec<string8_t>& spec, const char* text);
std::uint32_t WriteStringArgument(const FormatSpec<string16_t>& spec, const char16_t* text);
// Each byte in its locale form (locale_text.h).
std::uint32_t WriteStringArgument(const FormatSpec<string16_t>& spec, const char* text);
std::uint32_t WriteStringArgument(const FormatSpec<std::string>& spec, const char* text);

std::uint32_t WriteUnsignedArgument(const FormatSpec<string8_t>& spec, std::uint32_t value);
std::uint32_t WriteUnsignedArgument(const FormatSpec<string16_t>& spec, std::uint64_t value);
std::uint32_t WriteUnsignedArgument(const FormatSpec<std::string>& spec, std::uint32_t value);
// The signed form: "-" (and no base prefix) when `negative` is set.
std::uint32_t WriteUnsignedArgument(const FormatSpec<string8_t>& spec, std::uint32_t magnitude, bool negative);
std::uint32_t WriteUnsignedArgument(const FormatSpec<string16_t>& spec, std::uint64_t magnitude, bool negative);
std::uint32_t WriteUnsignedArgument(const FormatSpec<std::string>& spec, std::uint32_t magnitude, bool negative);

template <class Output>
std::uint32_t WritePadded(const FormatSpec<Output>& spec, const typename Output::value_type* prefix,
                          std::uint32_t prefixLength, const typename Output::value_type* text,
                          std::uint32_t textLength);

// One step of a formatter chain: writes `value` with the chain's current format, which then goes
// back to the default for the next argument.
template <class Output>
std::uint32_t FormatUnsignedArgument(FormatSpec<Output>& spec, std::uint32_t value)
{
    const auto written = WriteUnsignedArgument(spec, value);
    spec = FormatSpec<Output>{spec.output};
    return written;
}

} // namespace oxa::format::detail

namespace wz::helpers::format {

// A formatter chain over an 8-bit output, a framework string or a std::string, which the caller
// owns: arguments are appended one after another, each with the format that Next() set up for it,
// or with the default format (width 0, base 10, right alignment, fill a space).
template <class Output>
class FormatWriter
{
public:
    explicit FormatWriter(Output& output) noexcept : m_spec{&output}
    {}

    // The format of the next argument only.
    oxa::format::detail::FormatSpec<Output>& Next() noexcept
    {
        return m_spec;
    }

    FormatWriter& operator<<(const char* text)
    {
        oxa::format::detail::WriteStringArgument(m_spec, text);
        m_spec = oxa::format::detail::FormatSpec<Output>{m_spec.output};
        return *this;
    }

    FormatWriter& operator<<(std::uint32_t value)
    {
        oxa::format::detail::FormatUnsignedArgument(m_spec, value);
        return *this;
    }

private:
    oxa::format::detail::FormatSpec<Output> m_spec;
};

} // namespace wz::helpers::format
