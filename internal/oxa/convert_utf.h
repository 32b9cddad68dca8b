// Conversions between UTF-16 (16-bit framework strings) and UTF-8 (8-bit ones).
//
// Two families differ only in how they write characters above U+FFFF into UTF-8:
// `ToUtf8` and `ConvertUtf16ToUtf8` join a surrogate pair into one four-byte sequence, while
// `Utf16ToUtf8` and `oxa::text::ConvertUtf16ToUtf8` encode each unit on its own (a pair becomes six
// bytes), as the host's URL services expect. Decoding UTF-8 always yields surrogate pairs for
// characters above U+FFFF. Decoding is lenient the way stored data needs it: overlong forms are
// accepted and the top bits of continuation bytes are not examined; a bad lead byte, a truncated
// sequence or a value above U+10FFFF fails with 0x80000046.
//
// The code-returning forms measure first, then resize the output to exactly the size and write; a
// failure to grow the output answers 0x80000041, and a failed output is not to be used. The
// throwing forms throw CheckResultFailedException with the code, the casts std::bad_cast (or
// std::bad_alloc when memory runs out). Stateless; any thread.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wz::helpers {

struct DecodedCodePoint
{
    std::uint32_t value;
    // Bytes taken; 0 for a lead byte that starts no sequence or a sequence that runs past `end`.
    std::uint32_t length;
};

DecodedCodePoint DecodeUtf8CodePoint(const char* text, const char* end) noexcept;
// Writes 1 to 4 bytes and answers how many; 0 above U+10FFFF.
std::uint32_t EncodeUtf8CodePoint(std::uint32_t codePoint, char* out) noexcept;
// Writes 1 unit (surrogate values included) or a pair and answers how many; 0 above U+10FFFF.
std::uint32_t EncodeUtf16CodePoint(std::uint32_t codePoint, char16_t* out) noexcept;

// The UTF-8 form of [begin, end) with surrogate pairs joined, for writers that own their buffer:
// its length, and the bytes written to `out`, which has room for that length.
std::uint64_t Utf8Length(std::u16string_view text) noexcept;
void EncodeUtf8(std::u16string_view text, char* out) noexcept;

oxa::result_t ConvertUtf16ToUtf8(const char16_t* begin, const char16_t* end, oxa::string8_t& out) noexcept;
oxa::result_t ConvertUtf8ToUtf16(const char* begin, const char* end, oxa::string16_t& out) noexcept;
// Byte for byte: the 8-bit text is taken to be UTF-8 already.
oxa::result_t ConvertUtf8ToUtf8(const char* begin, const char* end, oxa::string8_t& out) noexcept;
// For text that comes from outside, such as URLs off the network: strict UTF-8 (shortest forms,
// no surrogates, nothing above U+10FFFF), in which every byte that starts no such sequence stands
// as U+FFFD, so that the text always converts; only a failure to grow the output fails.
oxa::result_t ConvertUtf8ToUtf16Replacing(const char* begin, const char* end, oxa::string16_t& out) noexcept;

} // namespace wz::helpers

namespace wz::helpers::detail {

// Shared by the conversions: resizes their output to exactly `size` characters (new ones zero);
// 0x80000041 when it cannot grow.
oxa::result_t ResizeOutput(oxa::string8_t& out, std::uint64_t size) noexcept;
oxa::result_t ResizeOutput(oxa::string16_t& out, std::uint64_t size) noexcept;
// The casts' failure: std::bad_alloc for 0x80000041, std::bad_cast for any other failure code.
void ThrowIfCastFailed(oxa::result_t code);

} // namespace wz::helpers::detail

namespace wz::helpers::text {

oxa::string8_t ToUtf8(const oxa::string16_t& text);
oxa::string8_t ToUtf8(const oxa::string8_t& text);
oxa::string8_t ToUtf8(const char* text);
oxa::string16_t ToUtf16(const oxa::string8_t& text);
// Unit by unit: a surrogate pair becomes six bytes.
oxa::string8_t Utf16ToUtf8(const oxa::string16_t& text);
// The same as ToUtf16.
oxa::string16_t Utf8ToUtf16(const oxa::string8_t& text);
// ConvertUtf8ToUtf16Replacing: throws only when memory runs out.
oxa::string16_t ToUtf16Replacing(const oxa::string8_t& text);

// The casts: ToUtf8 and ToUtf16 that throw std::bad_cast for text they cannot convert.
oxa::string8_t CastToUtf8(const oxa::string16_t& text);
oxa::string16_t CastToUtf16(const oxa::string8_t& text);

} // namespace wz::helpers::text

namespace oxa::text {

// Unit by unit: each unit, surrogates included, becomes one to three bytes.
result_t ConvertUtf16ToUtf8(const char16_t* begin, const char16_t* end, string8_t& out) noexcept;

} // namespace oxa::text
