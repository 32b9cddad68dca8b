/*
 * Converts text between UTF-16 and UTF-8 in two passes: the first adds up the output size, the
 * second writes into a string resized to exactly that. Both passes must step through the text and
 * size each character in the same way, or the writes would leave the buffer. Pure ASCII text takes
 * a shortcut ahead of both, and 8-bit to 8-bit conversion is a plain copy. The functions that take
 * a range answer a result code and throw nothing; those that take a whole string run them on a
 * fresh local string and turn a failure code into an exception.
 */
#include "internal/oxa/convert_utf.h"

#include "internal/oxa/exception.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace wz::helpers {

namespace {

constexpr std::uint32_t MaxCodePoint = 0x10FFFF;
constexpr std::uint32_t FirstSupplementary = 0x10000;
constexpr std::uint32_t MaxOneByte = 0x7F;
constexpr std::uint32_t MaxTwoBytes = 0x7FF;
constexpr std::uint32_t MaxThreeBytes = 0xFFFF;
constexpr char16_t HighSurrogateFirst = 0xD800;
constexpr char16_t HighSurrogateLast = 0xDBFF;
constexpr char16_t LowSurrogateFirst = 0xDC00;
constexpr char16_t LowSurrogateLast = 0xDFFF;
// (high << 10) + low - PairOffset is the code point of a surrogate pair.
constexpr std::uint32_t PairOffset = 0x35FDC00;
// Each byte after the lead carries six bits of the character below its two marker bits.
constexpr std::uint32_t ContinuationPayload = 0x3F;
constexpr unsigned char ContinuationMark = 0x80;

// A byte leads a sequence when `byte & mask` equals `pattern`; the bits outside `mask` are the top
// bits of the character. 0xE2 & 0xF0 is 0xE0, so 0xE2 leads three bytes and carries 0x2.
struct SequenceLead
{
    unsigned char mask;
    unsigned char pattern;
    // Counts the lead byte too.
    std::uint32_t length;
};

// The lead bytes of multi-byte sequences: the mask selects the marker bits, the rest is payload.
constexpr SequenceLead SequenceLeads[] = {
    {0xE0, 0xC0, 2},
    {0xF0, 0xE0, 3},
    {0xF8, 0xF0, 4},
};

// The length bytes of a UTF-8 sequence, and the marker of its lead byte.
struct Utf8Form
{
    std::uint32_t length;
    unsigned char leadMark;
};

// Does not check the upper end: a value above U+10FFFF also gets the four-byte form, so
// EncodeUtf8CodePoint tests for it before calling.
Utf8Form Utf8FormOf(std::uint32_t codePoint) noexcept
{
    if (codePoint <= MaxOneByte) {
        return {1, 0x00};
    }
    if (codePoint <= MaxTwoBytes) {
        return {2, 0xC0};
    }
    if (codePoint <= MaxThreeBytes) {
        return {3, 0xE0};
    }
    return {4, 0xF0};
}

bool IsHighSurrogate(char16_t unit) noexcept
{
    return unit >= HighSurrogateFirst && unit <= HighSurrogateLast;
}

bool IsLowSurrogate(char16_t unit) noexcept
{
    return unit >= LowSurrogateFirst && unit <= LowSurrogateLast;
}

// Calls `visit` with each character of [begin, end): a surrogate pair is one character, every
// other unit stands for itself.
template <class Visit>
void ForEachCodePoint(std::u16string_view text, Visit visit) noexcept
{
    const char16_t* end = text.data() + text.size();
    for (const char16_t* unit = text.data(); unit != end; ++unit) {
        // The test against `end` comes before unit[1] is read, so a high surrogate in the last
        // place counts as unpaired and is passed on as its own value.
        if (IsHighSurrogate(*unit) && unit + 1 != end && IsLowSurrogate(unit[1])) {
            // For 0xD83D 0xDE00: 0x360F400 + 0xDE00 - 0x35FDC00 = 0x1F600.
            visit((std::uint32_t{unit[0]} << 10) + unit[1] - PairOffset);
            // Skips the low half; the loop's own step then leaves the pair.
            ++unit;
            continue;
        }
        visit(std::uint32_t{*unit});
    }
}

// Lies below U+10000 and so takes one UTF-16 unit; the measuring pass of
// ConvertUtf8ToUtf16Replacing counts on that.
constexpr char16_t ReplacementCharacter = 0xFFFD;

// The well-formed UTF-8 sequence at `text` (Unicode's table 3-7: no overlong form, no surrogate,
// nothing above U+10FFFF); length 0 when the byte there starts none.
DecodedCodePoint DecodeWellFormedUtf8(const char* text, const char* end) noexcept
{
    const auto lead = static_cast<unsigned char>(*text);
    if (lead <= MaxOneByte) {
        return {lead, 1};
    }
    // The range of the second byte narrows for the leads whose shortest forms or surrogates it
    // must keep out; later bytes are any continuation byte.
    std::uint32_t length = 0;
    std::uint32_t value = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only lead overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0FU;
        // After 0xE0, a second byte below 0xA0 would give a value under U+0800, which has a
        // shorter form.
        secondLow = lead == 0xE0 ? 0xA0 : secondLow;
        // 0xED 0xA0 0x80 would be U+D800, the first surrogate, so the second byte stops at 0x9F.
        secondHigh = lead == 0xED ? 0x9F : secondHigh;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07U;
        // 0xF0 0x8F 0xBF 0xBF would be U+FFFF, which fits in three bytes.
        secondLow = lead == 0xF0 ? 0x90 : secondLow;
        // 0xF4 0x90 would already begin at U+110000.
        secondHigh = lead == 0xF4 ? 0x8F : secondHigh;
    } else {
        return {0, 0};
    }
    // Compared ahead of the loop so that no byte at or past `end` is read.
    if (end - text < static_cast<std::ptrdiff_t>(length)) {
        return {0, 0};
    }
    for (std::uint32_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        const unsigned char low = index == 1 ? secondLow : 0x80;
        const unsigned char high = index == 1 ? secondHigh : 0xBF;
        if (byte < low || byte > high) {
            return {0, 0};
        }
        value = (value << 6) | (byte & ContinuationPayload);
    }
    return {value, length};
}

// URLs and header fields are ASCII as a rule, and ASCII converts unit for unit: such text skips
// the decoding and encoding passes.
template <class Unit>
bool IsAscii(const Unit* begin, const Unit* end) noexcept
{
    // True for an empty range, which then takes the ASCII path and gives an empty output.
    return std::all_of(begin, end, [](Unit unit) {
        // Goes through the unsigned type because plain `char` may be signed: 0xC3 would be -61
        // there and would pass the comparison as ASCII.
        return std::uint32_t{static_cast<std::make_unsigned_t<Unit>>(unit)} <= MaxOneByte;
    });
}

// Requires that IsAscii held for the range: only then is one output unit per input unit the right
// size and the cast free of loss.
template <class String, class Unit>
oxa::result_t WidenOrNarrowAscii(const Unit* begin, const Unit* end, String& out) noexcept
{
    const auto result = detail::ResizeOutput(out, static_cast<std::uint64_t>(end - begin));
    if (oxa::Failed(result)) {
        return result;
    }
    using Output = std::remove_reference_t<decltype(*out.data())>;
    std::transform(begin, end, out.data(), [](Unit unit) { return static_cast<Output>(unit); });
    return oxa::result::Ok;
}

template <class String>
oxa::result_t Resize(String& out, std::uint64_t size) noexcept
{
    // Tested before the cast below, which would cut a size too large for size_type down to a
    // smaller one.
    if (size > std::numeric_limits<typename String::size_type>::max()) {
        return oxa::result::OutOfMemory;
    }
    // The callers are noexcept, so an exception leaving here would end the program; whatever
    // resize throws is answered as OutOfMemory.
    try {
        out.resize(static_cast<typename String::size_type>(size));
    } catch (...) {
        return oxa::result::OutOfMemory;
    }
    return oxa::result::Ok;
}

} // namespace

// The lenient counterpart of DecodeWellFormedUtf8. The value may be a surrogate or lie above
// U+10FFFF (0xF7 0xBF 0xBF 0xBF gives 0x1FFFFF), so a caller that cares must check it.
DecodedCodePoint DecodeUtf8CodePoint(const char* text, const char* end) noexcept
{
    if (text >= end) {
        return {0, 0};
    }
    const auto lead = static_cast<unsigned char>(*text);
    if (lead <= MaxOneByte) {
        return {lead, 1};
    }
    for (const auto& form : SequenceLeads) {
        if ((lead & form.mask) != form.pattern) {
            continue;
        }
        if (end - text < static_cast<std::ptrdiff_t>(form.length)) {
            return {0, 0};
        }
        // Stored data holds overlong forms and stray bytes in continuation places; both decode.
        std::uint32_t value = lead & static_cast<unsigned char>(~form.mask);
        for (std::uint32_t index = 1; index < form.length; ++index) {
            // 0xC3 0x29 gives (0x3 << 6) | 0x29 = 0xE9, just as 0xC3 0xA9 does; the overlong 0xC0
            // 0x80 gives 0.
            value = (value << 6) | (static_cast<unsigned char>(text[index]) & ContinuationPayload);
        }
        return {value, form.length};
    }
    // Reached by a continuation byte (0x80 to 0xBF) and by 0xF8 and above, which match no pattern.
    return {0, 0};
}

std::uint32_t EncodeUtf8CodePoint(std::uint32_t codePoint, char* out) noexcept
{
    // Nothing is written to `out` in this case.
    if (codePoint > MaxCodePoint) {
        return 0;
    }
    const auto form = Utf8FormOf(codePoint);
    // Filled from the last byte back, since the low six bits belong there. U+20AC gives 0xAC, then
    // 0x82, and the remaining 0x2 joins the lead mark as 0xE2.
    for (std::uint32_t index = form.length - 1; index > 0; --index) {
        out[index] = static_cast<char>(ContinuationMark | (codePoint & ContinuationPayload));
        codePoint >>= 6;
    }
    out[0] = static_cast<char>(form.leadMark | codePoint);
    return form.length;
}

std::uint32_t EncodeUtf16CodePoint(std::uint32_t codePoint, char16_t* out) noexcept
{
    if (codePoint < FirstSupplementary) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    if (codePoint > MaxCodePoint) {
        return 0;
    }
    // U+1F600 leaves 0xF600 after the subtraction; its top bits, 0x3D, give 0xD83D, and the low
    // ten bits, 0x200, give 0xDE00.
    out[0] = static_cast<char16_t>(HighSurrogateFirst + ((codePoint - FirstSupplementary) >> 10));
    // Needs no subtraction, because the low ten bits of 0x10000 are zero.
    out[1] = static_cast<char16_t>(LowSurrogateFirst + (codePoint & 0x3FF));
    return 2;
}

std::uint64_t Utf8Length(std::u16string_view text) noexcept
{
    std::uint64_t length = 0;
    // Must add up exactly what EncodeUtf8 writes: both take their characters from ForEachCodePoint
    // and their sizes from Utf8FormOf. An unpaired surrogate counts three bytes.
    ForEachCodePoint(text, [&](std::uint32_t codePoint) { length += Utf8FormOf(codePoint).length; });
    return length;
}

void EncodeUtf8(std::u16string_view text, char* out) noexcept
{
    // Captured by reference so that `out` moves on from one character to the next; no terminator
    // is written.
    ForEachCodePoint(text, [&](std::uint32_t codePoint) { out += EncodeUtf8CodePoint(codePoint, out); });
}

// The range must not lie inside `out`, which is resized before the text is encoded.
oxa::result_t ConvertUtf16ToUtf8(const char16_t* begin, const char16_t* end, oxa::string8_t& out) noexcept
{
    if (IsAscii(begin, end)) {
        return WidenOrNarrowAscii(begin, end, out);
    }
    const std::u16string_view text(begin, static_cast<std::size_t>(end - begin));
    const auto result = detail::ResizeOutput(out, Utf8Length(text));
    if (oxa::Failed(result)) {
        return result;
    }
    EncodeUtf8(text, out.data());
    return oxa::result::Ok;
}

oxa::result_t ConvertUtf8ToUtf16(const char* begin, const char* end, oxa::string16_t& out) noexcept
{
    if (IsAscii(begin, end)) {
        return WidenOrNarrowAscii(begin, end, out);
    }
    std::uint64_t units = 0;
    for (const char* text = begin; text != end;) {
        const auto decoded = DecodeUtf8CodePoint(text, end);
        // A length of 0 has to end the loop, as `text` would never advance. Refusing large values
        // here lets the second pass encode without checks, and `out` is still untouched.
        if (decoded.length == 0 || decoded.value > MaxCodePoint) {
            return oxa::result::InvalidArgument;
        }
        // Surrogates written in UTF-8 count one unit each: 0xED 0xA0 0xBD 0xED 0xB8 0x80 gives
        // 0xD83D 0xDE00, so the six-byte form of a pair turns back into the pair.
        units += decoded.value < FirstSupplementary ? 1 : 2;
        text += decoded.length;
    }
    const auto result = detail::ResizeOutput(out, units);
    if (oxa::Failed(result)) {
        return result;
    }
    char16_t* unit = out.data();
    for (const char* text = begin; text != end;) {
        const auto decoded = DecodeUtf8CodePoint(text, end);
        unit += EncodeUtf16CodePoint(decoded.value, unit);
        text += decoded.length;
    }
    return oxa::result::Ok;
}

oxa::result_t ConvertUtf8ToUtf16Replacing(const char* begin, const char* end, oxa::string16_t& out) noexcept
{
    if (IsAscii(begin, end)) {
        return WidenOrNarrowAscii(begin, end, out);
    }
    std::uint64_t units = 0;
    for (const char* text = begin; text != end;) {
        const auto decoded = DecodeWellFormedUtf8(text, end);
        // A refused byte comes back with value 0 and so counts one unit, the size of the U+FFFD
        // that stands for it.
        units += decoded.value < FirstSupplementary ? 1 : 2;
        // Only the one byte is skipped, and decoding starts again at the next: 0xE2 0x82 0x41
        // gives U+FFFD, U+FFFD and `A`.
        text += decoded.length == 0 ? 1 : decoded.length;
    }
    const auto result = detail::ResizeOutput(out, units);
    if (oxa::Failed(result)) {
        return result;
    }
    char16_t* unit = out.data();
    for (const char* text = begin; text != end;) {
        const auto decoded = DecodeWellFormedUtf8(text, end);
        if (decoded.length == 0) {
            *unit++ = ReplacementCharacter;
            ++text;
            continue;
        }
        unit += EncodeUtf16CodePoint(decoded.value, unit);
        text += decoded.length;
    }
    return oxa::result::Ok;
}

oxa::result_t ConvertUtf8ToUtf8(const char* begin, const char* end, oxa::string8_t& out) noexcept
{
    const auto result = detail::ResizeOutput(out, static_cast<std::uint64_t>(end - begin));
    if (oxa::Failed(result)) {
        return result;
    }
    std::copy(begin, end, out.data());
    return oxa::result::Ok;
}

} // namespace wz::helpers

namespace wz::helpers::detail {

oxa::result_t ResizeOutput(oxa::string8_t& out, std::uint64_t size) noexcept
{
    return Resize(out, size);
}

oxa::result_t ResizeOutput(oxa::string16_t& out, std::uint64_t size) noexcept
{
    return Resize(out, size);
}

void ThrowIfCastFailed(oxa::result_t code)
{
    // Goes first, because the general failure test below would turn this code into std::bad_cast.
    if (code == oxa::result::OutOfMemory) {
        throw std::bad_alloc();
    }
    if (oxa::Failed(code)) {
        throw std::bad_cast();
    }
}

} // namespace wz::helpers::detail

namespace wz::helpers::text {

oxa::string8_t ToUtf8(const oxa::string16_t& text)
{
    oxa::string8_t out;
    oxa::CheckResult(ConvertUtf16ToUtf8(text.begin(), text.end(), out));
    return out;
}

oxa::string8_t ToUtf8(const oxa::string8_t& text)
{
    oxa::string8_t out;
    oxa::CheckResult(ConvertUtf8ToUtf8(text.begin(), text.end(), out));
    return out;
}

oxa::string8_t ToUtf8(const char* text)
{
    // A null pointer becomes an empty range and so gives an empty string; std::strlen must not be
    // handed null.
    const char* end = text == nullptr ? nullptr : text + std::strlen(text);
    oxa::string8_t out;
    oxa::CheckResult(ConvertUtf8ToUtf8(text, end, out));
    return out;
}

oxa::string16_t ToUtf16(const oxa::string8_t& text)
{
    oxa::string16_t out;
    oxa::CheckResult(ConvertUtf8ToUtf16(text.begin(), text.end(), out));
    return out;
}

oxa::string8_t Utf16ToUtf8(const oxa::string16_t& text)
{
    oxa::string8_t out;
    // The qualified name matters: unqualified, the call would find the function of wz::helpers,
    // which joins surrogate pairs.
    oxa::CheckResult(oxa::text::ConvertUtf16ToUtf8(text.begin(), text.end(), out));
    return out;
}

oxa::string16_t Utf8ToUtf16(const oxa::string8_t& text)
{
    oxa::string16_t out;
    oxa::CheckResult(ConvertUtf8ToUtf16(text.begin(), text.end(), out));
    return out;
}

oxa::string16_t ToUtf16Replacing(const oxa::string8_t& text)
{
    oxa::string16_t out;
    oxa::CheckResult(ConvertUtf8ToUtf16Replacing(text.begin(), text.end(), out));
    return out;
}

oxa::string8_t CastToUtf8(const oxa::string16_t& text)
{
    oxa::string8_t out;
    detail::ThrowIfCastFailed(ConvertUtf16ToUtf8(text.begin(), text.end(), out));
    return out;
}

oxa::string16_t CastToUtf16(const oxa::string8_t& text)
{
    oxa::string16_t out;
    detail::ThrowIfCastFailed(ConvertUtf8ToUtf16(text.begin(), text.end(), out));
    return out;
}

} // namespace wz::helpers::text

namespace oxa::text {

result_t ConvertUtf16ToUtf8(const char16_t* begin, const char16_t* end, string8_t& out) noexcept
{
    if (wz::helpers::IsAscii(begin, end)) {
        return wz::helpers::WidenOrNarrowAscii(begin, end, out);
    }
    std::uint64_t length = 0;
    for (const char16_t* unit = begin; unit != end; ++unit) {
        // A unit never exceeds 0xFFFF, so it takes at most three bytes and the encoder below never
        // answers 0. The pair 0xD83D 0xDE00 becomes 0xED 0xA0 0xBD 0xED 0xB8 0x80, where joining
        // would give 0xF0 0x9F 0x98 0x80.
        length += wz::helpers::Utf8FormOf(*unit).length;
    }
    const auto result = wz::helpers::detail::ResizeOutput(out, length);
    if (Failed(result)) {
        return result;
    }
    char* byte = out.data();
    for (const char16_t* unit = begin; unit != end; ++unit) {
        byte += wz::helpers::EncodeUtf8CodePoint(*unit, byte);
    }
    return result::Ok;
}

} // namespace oxa::text
