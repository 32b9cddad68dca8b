// Every converter of the UTF and locale-text conversions on any bytes, taken as 8-bit text and,
// pairwise, as 16-bit text.
//
// Properties: no converter fails other than as it says (0x80000046, CheckResultFailedException,
// std::bad_cast); the forms of one conversion agree with each other; and the round trips hold:
// UTF-16 without unpaired surrogates comes back from UTF-8 unchanged, well-formed UTF-8 comes
// back from UTF-16 unchanged, any 16-bit text comes back from its unit-by-unit form, and locale
// text maps byte n to unit n and back.
#include "fuzz/check.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/locale_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

using wz::fuzz::Require;
namespace text = wz::helpers::text;

constexpr std::uint32_t MaxCodePoint = 0x10FFFF;
constexpr std::uint32_t FirstTwoByte = 0x80;
constexpr std::uint32_t FirstThreeByte = 0x800;
constexpr std::uint32_t FirstFourByte = 0x10000;
// A high surrogate lies in 0xD800 to 0xDBFF and a low one in 0xDC00 to 0xDFFF, so the first low
// surrogate is also the exclusive end of the high range.
constexpr char16_t FirstHighSurrogate = 0xD800;
constexpr char16_t FirstLowSurrogate = 0xDC00;
constexpr char16_t LastLowSurrogate = 0xDFFF;
constexpr char16_t MaxLocaleUnit = 0xFF;
constexpr unsigned BitsPerByte = 8;

bool IsHigh(char16_t unit)
{
    return unit >= FirstHighSurrogate && unit < FirstLowSurrogate;
}

bool IsLow(char16_t unit)
{
    return unit >= FirstLowSurrogate && unit <= LastLowSurrogate;
}

// Every surrogate stands in a pair.
bool IsWellFormedUtf16(std::u16string_view units)
{
    // A high unit directly before a low one is stepped over as a pair; a surrogate met in any
    // other place ends the check. D83D DE00 passes, while DE00 D83D fails at its first unit and a
    // lone D83D at the end fails because nothing follows it.
    for (std::size_t index = 0; index < units.size(); ++index) {
        if (IsHigh(units[index]) && index + 1 < units.size() && IsLow(units[index + 1])) {
            ++index;
            continue;
        }
        if (IsHigh(units[index]) || IsLow(units[index])) {
            return false;
        }
    }
    return true;
}

// One multi-byte form: a lead byte belongs to it when its bits under `mask` equal `tag`. `length`
// counts the lead byte too, and `shortest` is the smallest value that needs this form, so a
// smaller one is overlong.
struct Utf8Lead
{
    unsigned char mask;
    unsigned char tag;
    std::size_t length;
    std::uint32_t shortest;
};

// 0xE2 & 0xF0 is 0xE0, so 0xE2 leads three bytes. A continuation byte (0x80 to 0xBF) and 0xF8 or
// above match no row and cannot start a character.
constexpr Utf8Lead Utf8Leads[] = {
    {0xE0, 0xC0, 2, FirstTwoByte}, {0xF0, 0xE0, 3, FirstThreeByte}, {0xF8, 0xF0, 4, FirstFourByte}};
constexpr unsigned char ContinuationMask = 0xC0;
constexpr unsigned char ContinuationTag = 0x80;
constexpr unsigned PayloadBits = 6;

// Shortest forms only, continuation bytes marked as such, no surrogate code points and nothing
// above U+10FFFF.
bool IsWellFormedUtf8(std::string_view bytes)
{
    std::size_t index = 0;
    while (index < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        if (lead < FirstTwoByte) {
            ++index;
            continue;
        }
        const auto* form = std::find_if(std::begin(Utf8Leads), std::end(Utf8Leads), [lead](const Utf8Lead& candidate) {
            return (lead & candidate.mask) == candidate.tag;
        });
        // A sequence cut off by the end of the text is malformed. Testing the length here also
        // keeps the loop below from reading past the view.
        if (form == std::end(Utf8Leads) || index + form->length > bytes.size()) {
            return false;
        }
        // The bits outside the mask are the lead's payload, and each continuation byte adds six
        // more. For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
        std::uint32_t value = lead & static_cast<unsigned char>(~form->mask);
        for (std::size_t next = 1; next < form->length; ++next) {
            const auto byte = static_cast<unsigned char>(bytes[index + next]);
            if ((byte & ContinuationMask) != ContinuationTag) {
                return false;
            }
            value = (value << PayloadBits) | (byte & static_cast<unsigned char>(~ContinuationMask));
        }
        // These values pass the bit patterns but are still not UTF-8: C0 80 gives 0, below the
        // 0x80 its form starts at; F4 90 80 80 gives 0x110000; ED A0 80 gives the surrogate
        // 0xD800.
        if (value < form->shortest || value > MaxCodePoint ||
            (value >= FirstHighSurrogate && value <= LastLowSurrogate)) {
            return false;
        }
        index += form->length;
    }
    return true;
}

// The result of a throwing conversion, or nothing when it threw the exception of its family.
template <class Exception, class Convert>
auto Attempt(Convert&& convert) -> std::optional<decltype(convert())>
{
    // Only `Exception` counts as the expected failure. Anything else the conversion throws passes
    // through, so a converter that fails with the wrong type is not mistaken for one that refused
    // its input.
    try {
        return convert();
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Does what Attempt does for the throwing decoder, and also checks the code the exception carries.
// Both directions use it, so the code is checked wherever UTF-8 is refused.
std::optional<oxa::string16_t> ToUtf16(const oxa::string8_t& bytes)
{
    try {
        return text::ToUtf16(bytes);
    } catch (const oxa::CheckResultFailedException& exception) {
        Require(exception.Code() == oxa::result::InvalidArgument, "UTF-8 that cannot be decoded is 0x80000046");
        return std::nullopt;
    }
}

// Takes any 32-bit value, surrogates included: 0xD800 is expected to take three bytes, to decode
// back to itself and to be one UTF-16 unit. Above 0x10FFFF both encoders must report a length of
// 0.
void CheckCodePoint(std::uint32_t codePoint)
{
    // Code points below 0x80 are written as one byte by the callers themselves.
    if (codePoint >= FirstTwoByte) {
        char bytes[4] = {};
        const auto length = wz::helpers::EncodeUtf8CodePoint(codePoint, bytes);
        if (codePoint > MaxCodePoint) {
            Require(length == 0, "nothing above U+10FFFF has a UTF-8 form");
        } else {
            Require(length == (codePoint < FirstThreeByte  ? 2U
                               : codePoint < FirstFourByte ? 3U
                                                           : 4U),
                    "UTF-8 forms are as long as their value needs");
            // The end passed is exactly the length written, so the decoder has to manage with the
            // encoder's bytes and no spare one behind them.
            const auto decoded = wz::helpers::DecodeUtf8CodePoint(bytes, bytes + length);
            Require(decoded.value == codePoint && decoded.length == length, "a code point decodes from its UTF-8 form");
        }
    }
    char16_t units[2] = {};
    const auto unitCount = wz::helpers::EncodeUtf16CodePoint(codePoint, units);
    Require(unitCount == (codePoint > MaxCodePoint    ? 0U
                          : codePoint < FirstFourByte ? 1U
                                                      : 2U),
            "UTF-16 forms are one unit below U+10000 and a pair up to U+10FFFF");
}

// The decoders are compared with one another first, and only then with IsWellFormedUtf8, which is
// worked out here independently of the converters under test.
void CheckUtf8(const std::string& input)
{
    const oxa::string8_t bytes(input.data(), static_cast<oxa::string8_t::size_type>(input.size()));

    // Decodes from one position after another, always with the true end of the text, so that a
    // sequence cut short at the end is tried as well.
    for (const char* at = input.data(); at < input.data() + input.size();) {
        const auto decoded = wz::helpers::DecodeUtf8CodePoint(at, input.data() + input.size());
        Require(decoded.length <= 4 && at + decoded.length <= input.data() + input.size(),
                "decoding stays inside the text");
        // A length of 0 still moves on by one byte. Without that the loop would stay at the same
        // place forever on bytes that do not decode.
        at += decoded.length == 0 ? 1 : decoded.length;
    }

    const auto wide = ToUtf16(bytes);
    oxa::string16_t converted;
    const auto code = wz::helpers::ConvertUtf8ToUtf16(bytes.begin(), bytes.end(), converted);
    Require(wide.has_value() == oxa::Succeeded(code), "the code-returning form fails alike");
    const auto unitWise = Attempt<oxa::CheckResultFailedException>([&] { return text::Utf8ToUtf16(bytes); });
    const auto cast = Attempt<std::bad_cast>([&] { return text::CastToUtf16(bytes); });
    Require(unitWise.has_value() == wide.has_value() && cast.has_value() == wide.has_value(),
            "every UTF-8 decoder fails alike");
    if (wide && unitWise && cast) {
        Require(converted == *wide && *unitWise == *wide && *cast == *wide, "every UTF-8 decoder decodes alike");
        // The comparison is made on the 16-bit text because the bytes need not return for input
        // that a decoder accepts but IsWellFormedUtf8 refuses. Equal bytes are asked only of
        // well-formed input, below.
        const auto again = ToUtf16(text::ToUtf8(*wide));
        Require(again && *again == *wide, "decoded text comes back from its UTF-8 form");
        if (IsWellFormedUtf8(input)) {
            Require(text::ToUtf8(*wide) == bytes, "well-formed UTF-8 comes back from UTF-16 unchanged");
        }
    } else {
        // This holds in one direction only: a decoder may accept more than IsWellFormedUtf8 does,
        // but it may not refuse anything that function accepts.
        Require(!IsWellFormedUtf8(input), "well-formed UTF-8 always decodes");
    }

    Require(text::ToUtf8(bytes) == bytes, "8-bit text is taken to be UTF-8 already");
    // With no zero byte in the input, find gives npos and substr keeps the whole text, so one
    // comparison serves both cases.
    Require(text::ToUtf8(bytes.c_str()).view() == std::string_view(input).substr(0, input.find('\0')),
            "terminated text is copied up to its terminator");
    oxa::string8_t copied;
    Require(oxa::Succeeded(wz::helpers::ConvertUtf8ToUtf8(bytes.begin(), bytes.end(), copied)) && copied == bytes,
            "the byte copy copies");
    Require(text::FromStdString(input) == bytes, "a standard string is copied byte for byte");
}

// The units are arbitrary, so unpaired surrogates are common. Each check either holds for them too
// or is guarded by a condition on the text.
void CheckUtf16(const oxa::string16_t& units)
{
    const auto utf8 = text::ToUtf8(units);
    Require(wz::helpers::Utf8Length(units.view()) == utf8.size(), "the UTF-8 length is the length written");
    // EncodeUtf8 is told no buffer size, so the buffer must already have the full length. That is
    // why Utf8Length is compared with the real size before this.
    std::string encoded(utf8.size(), '\0');
    wz::helpers::EncodeUtf8(units.view(), encoded.data());
    Require(encoded == utf8.view(), "encoding into a buffer writes the UTF-8 form");
    oxa::string8_t converted;
    Require(oxa::Succeeded(wz::helpers::ConvertUtf16ToUtf8(units.begin(), units.end(), converted)) && converted == utf8,
            "the code-returning form encodes alike");
    Require(text::CastToUtf8(units) == utf8, "the cast encodes alike");
    const auto decoded = ToUtf16(utf8);
    // Text with unpaired surrogates must also give UTF-8 that decodes. Only getting the same units
    // back is limited to well-formed UTF-16.
    Require(decoded.has_value(), "a UTF-8 form decodes");
    if (decoded && IsWellFormedUtf16(units.view())) {
        Require(*decoded == units, "UTF-16 comes back from its UTF-8 form unchanged");
    }

    // Unit by unit: each unit, surrogates included, takes one to three bytes, and decoding takes
    // each three-byte surrogate back as its unit.
    const auto unitWise = text::Utf16ToUtf8(units);
    oxa::string8_t unitWiseConverted;
    Require(oxa::Succeeded(oxa::text::ConvertUtf16ToUtf8(units.begin(), units.end(), unitWiseConverted)) &&
                unitWiseConverted == unitWise,
            "both unit-by-unit encoders agree");
    // No test for well-formed text is needed here, unlike the round trip above. A pair such as
    // D83D DE00 takes six bytes in this form, three for each unit, so a lone surrogate comes back
    // just as a paired one does.
    Require(text::Utf8ToUtf16(unitWise) == units, "16-bit text comes back from its unit-by-unit form");

    // Locale text: a unit above 0xFF has no byte.
    const bool fitsBytes = std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit <= MaxLocaleUnit; });
    const auto narrow = Attempt<std::bad_cast>([&] { return text::WideToMultiByte(units); });
    // Equality tests both directions: text with a unit above 0xFF must be refused, and all other
    // text must convert. Empty text counts as fitting, since all_of is true for it.
    Require(narrow.has_value() == fitsBytes, "locale text fails exactly above 0xFF");
    if (narrow) {
        Require(text::Utf8ToWide(*narrow) == units, "locale text comes back unit for unit");
    }
    Require(text::CopyWide(units.begin(), units.end()) == units, "the unit copy copies");
    Require(text::ToStdWString(units) == units.view(), "the standard form copies");
}

// Locale text gives every byte a unit of its own, so unlike UTF-8 no input can be refused and none
// of these conversions is wrapped in Attempt.
void CheckLocaleText(const std::string& input)
{
    const oxa::string8_t bytes(input.data(), static_cast<oxa::string8_t::size_type>(input.size()));
    // Whatever its name suggests, this is not held to UTF-8 decoding: the bytes C3 A9 must become
    // the two units 00C3 00A9.
    const auto wide = text::Utf8ToWide(bytes);
    Require(wide.size() == bytes.size(), "locale text has one unit per byte");
    for (oxa::string16_t::size_type index = 0; index < wide.size(); ++index) {
        // The cast matters where char is signed: byte 0xE9 would otherwise be compared as -23 and
        // never equal the unit 0x00E9.
        Require(wide[index] == static_cast<unsigned char>(bytes[index]), "byte n is unit n");
    }
    Require(text::WideToMultiByte(wide) == bytes, "locale text comes back byte for byte");
    Require(text::MultiByteToWide(input) == wide, "a standard string widens alike");
    Require(text::MultiByteToWide(input.c_str()).view() == wide.view().substr(0, std::strlen(input.c_str())),
            "terminated text widens up to its terminator");

    // Writing from an offset keeps what stands before it.
    const auto offset = static_cast<oxa::string16_t::size_type>(input.size() / 2);
    // The target starts as the complete expected text and its second half is written again from
    // `offset`. A changed prefix, a wrong tail or a different length all show in the one
    // comparison. Five bytes give offset 2, and empty input gives 0.
    oxa::string16_t atOffset(wide);
    Require(oxa::Succeeded(oxa::text::MultiByteToWide(bytes.begin() + offset, bytes.end(), atOffset, offset)) &&
                atOffset == wide,
            "widening from an offset keeps the text before it");
    oxa::string8_t narrowAtOffset(bytes);
    Require(oxa::Succeeded(oxa::text::WideToMultiByte(wide.begin() + offset, wide.end(), narrowAtOffset, offset)) &&
                narrowAtOffset == bytes,
            "narrowing from an offset keeps the text before it");
    oxa::string16_t appended(wide);
    Require(oxa::Succeeded(wz::helpers::AppendWideAt(wide.begin() + offset, wide.end(), appended, offset)) &&
                appended == wide,
            "copying from an offset keeps the text before it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckUtf8(input);
    CheckLocaleText(input);

    oxa::string16_t units;
    // Written as index + 1 < size because size - 1 would wrap around for empty input. An odd last
    // byte is left out.
    for (std::size_t index = 0; index + 1 < size; index += 2) {
        // The low byte comes first on every machine: 3D D8 becomes 0xD83D.
        units.push_back(static_cast<char16_t>(data[index] | (data[index + 1] << BitsPerByte)));
    }
    CheckUtf16(units);

    for (std::size_t index = 0; index + 3 < size; index += 4) {
        std::uint32_t codePoint = 0;
        // Copied rather than read through a cast pointer, since the input need not be aligned for
        // a 32-bit value. The bytes are taken in the machine's own order, and up to three left
        // over at the end are ignored.
        std::memcpy(&codePoint, data + index, sizeof(codePoint));
        CheckCodePoint(codePoint);
    }
    return 0;
}
