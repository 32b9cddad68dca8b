/*
 * Writes one string or number argument at the end of the spec's output. The public overloads go
 * through WriteText or WriteNumber, which find the characters and a possible prefix, or convert
 * bytes to 16-bit units first; all of them end in WritePadded, which places the fill and returns
 * the count. The spec is only read here, so resetting it between arguments is left to the caller.
 */
#include "internal/oxa/format.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/locale_text.h"

#include <iterator>
#include <optional>

namespace oxa::format::detail {

namespace {

constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::uint32_t MinBase = 2;
constexpr std::uint32_t MaxBase = 36;
constexpr std::uint32_t DefaultBase = 10;
constexpr std::uint32_t OctalBase = 8;
constexpr std::uint32_t HexBase = 16;
// Enough for a 64-bit value in base 2.
constexpr std::size_t MaxDigits = 64;
constexpr std::uint32_t MaxSingleUnit = 0xFFFF;
constexpr std::uint32_t MaxLocaleByte = 0xFF;

// The locale form of one character, byte n for unit n: padding needs it to be exactly one byte.
std::optional<char> WideCharToMultiByte(std::uint32_t character) noexcept
{
    if (character > MaxLocaleByte) {
        return std::nullopt;
    }
    return static_cast<char>(static_cast<unsigned char>(character));
}

// The fill as one character of the output, if it has such a form.
std::optional<char> FillOf(const FormatSpec<string8_t>& spec) noexcept
{
    return WideCharToMultiByte(spec.fill);
}

std::optional<char> FillOf(const FormatSpec<std::string>& spec) noexcept
{
    return WideCharToMultiByte(spec.fill);
}

std::optional<char16_t> FillOf(const FormatSpec<string16_t>& spec) noexcept
{
    // A larger code point would need two units, which would break the count of one unit per fill
    // position.
    if (spec.fill > MaxSingleUnit) {
        return std::nullopt;
    }
    return static_cast<char16_t>(spec.fill);
}

template <class Output>
void AppendFill(Output& output, std::uint64_t count, typename Output::value_type fill)
{
    for (std::uint64_t index = 0; index < count; ++index) {
        output.push_back(fill);
    }
}

template <class Char>
std::uint32_t TextLength(const Char* text, std::int32_t precision) noexcept
{
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t length = 0;
    // The precision is tested before the character is read, so a text with at least `precision`
    // characters needs no terminator.
    while ((precision < 0 || length < static_cast<std::uint32_t>(precision)) && text[length] != 0) {
        ++length;
    }
    return length;
}

template <class Output>
std::uint32_t WriteText(const FormatSpec<Output>& spec, const typename Output::value_type* text)
{
    // The prefix has length 0 and is never read; `text` only fills the parameter. A null text has
    // length 0 too, so just the padding is written.
    return WritePadded(spec, text, 0, text, TextLength(text, spec.precision));
}

template <class Output>
std::uint32_t WriteNumber(const FormatSpec<Output>& spec, std::uint64_t magnitude, bool negative)
{
    using Char = typename Output::value_type;
    // Falling back to 10 keeps base 0 from dividing by zero, base 1 from looping forever and
    // larger bases from reading past Digits.
    const auto base = spec.base >= MinBase && spec.base <= MaxBase ? spec.base : DefaultBase;

    Char digits[MaxDigits];
    Char* first = std::end(digits);
    // Digits are produced lowest first and stored backwards from the end: 255 in base 16 leaves
    // `first` two places before the end. Zero still writes one digit.
    do {
        *--first = static_cast<Char>(Digits[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);

    // A sign and a base prefix exclude each other, so two places are enough.
    Char prefix[2];
    std::uint32_t prefixLength = 0;
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (spec.alternate != 0 && (base == OctalBase || base == HexBase)) {
        prefix[prefixLength++] = '0';
        if (base == HexBase) {
            prefix[prefixLength++] = 'x';
        }
    }
    return WritePadded(spec, prefix, prefixLength, first, static_cast<std::uint32_t>(std::end(digits) - first));
}

} // namespace

// Takes prefix and text apart so that fill can go between them. For prefix "-", text "42", width 6
// and fill '0', the pad is 6 - 3 = 3: alignment 1 gives "000-42", 0 gives "-00042" and -1 gives
// "-42000".
template <class Output>
std::uint32_t WritePadded(const FormatSpec<Output>& spec, const typename Output::value_type* prefix,
                          std::uint32_t prefixLength, const typename Output::value_type* text, std::uint32_t textLength)
{
    auto& output = *spec.output;
    // Summed in 64 bits so that two large lengths cannot wrap and produce a false pad.
    const std::uint64_t length = std::uint64_t{prefixLength} + textLength;
    const auto fillForm = FillOf(spec);
    const auto fill = fillForm.value_or(typename Output::value_type{});
    // Without a usable fill the pad is 0, so the default character from value_or is never written.
    // The comparison keeps the unsigned subtraction from wrapping.
    const std::uint64_t pad = fillForm.has_value() && spec.width > length ? spec.width - length : 0;

    if (spec.alignment > 0) {
        AppendFill(output, pad, fill);
    }
    if (prefixLength != 0) {
        output.append(prefix, prefixLength);
    }
    if (spec.alignment == 0) {
        AppendFill(output, pad, fill);
    }
    if (textLength != 0) {
        output.append(text, textLength);
    }
    if (spec.alignment < 0) {
        AppendFill(output, pad, fill);
    }
    return static_cast<std::uint32_t>(pad + length);
}

// The template is defined only in this source file, so other callers can link just these
// instantiations. A further output type needs one here and a FillOf overload.
template std::uint32_t WritePadded(const FormatSpec<string8_t>&, const char*, std::uint32_t, const char*,
                                   std::uint32_t);
template std::uint32_t WritePadded(const FormatSpec<string16_t>&, const char16_t*, std::uint32_t, const char16_t*,
                                   std::uint32_t);
template std::uint32_t WritePadded(const FormatSpec<std::string>&, const char*, std::uint32_t, const char*,
                                   std::uint32_t);

std::uint32_t WriteStringArgument(const FormatSpec<string8_t>& spec, const char* text)
{
    return WriteText(spec, text);
}

std::uint32_t WriteStringArgument(const FormatSpec<string16_t>& spec, const char16_t* text)
{
    return WriteText(spec, text);
}

std::uint32_t WriteStringArgument(const FormatSpec<string16_t>& spec, const char* text)
{
    // The precision counts bytes of the input, while the width is measured on the converted units.
    // Converting into a temporary leaves the output untouched if the conversion throws.
    const auto length = TextLength(text, spec.precision);
    string16_t units;
    wz::helpers::detail::ThrowIfCastFailed(text::MultiByteToWide(text, text + length, units));
    return WritePadded(spec, units.data(), 0, units.data(), units.size());
}

std::uint32_t WriteStringArgument(const FormatSpec<std::string>& spec, const char* text)
{
    return WriteText(spec, text);
}

std::uint32_t WriteUnsignedArgument(const FormatSpec<string8_t>& spec, std::uint32_t value)
{
    return WriteNumber(spec, value, false);
}

// Only the 16-bit output takes 64-bit values; the 8-bit ones widen a 32-bit value on the way to
// WriteNumber.
std::uint32_t WriteUnsignedArgument(const FormatSpec<string16_t>& spec, std::uint64_t value)
{
    return WriteNumber(spec, value, false);
}

std::uint32_t WriteUnsignedArgument(const FormatSpec<std::string>& spec, std::uint32_t value)
{
    return WriteNumber(spec, value, false);
}

// The caller splits off the sign: -5 arrives as magnitude 5 with `negative` set. Magnitude 0 with
// the flag set writes "-0".
std::uint32_t WriteUnsignedArgument(const FormatSpec<string8_t>& spec, std::uint32_t magnitude, bool negative)
{
    return WriteNumber(spec, magnitude, negative);
}

std::uint32_t WriteUnsignedArgument(const FormatSpec<string16_t>& spec, std::uint64_t magnitude, bool negative)
{
    return WriteNumber(spec, magnitude, negative);
}

std::uint32_t WriteUnsignedArgument(const FormatSpec<std::string>& spec, std::uint32_t magnitude, bool negative)
{
    return WriteNumber(spec, magnitude, negative);
}

} // namespace oxa::format::detail
