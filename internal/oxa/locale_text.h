// Locale text: 8-bit text in which byte n stands for the 16-bit unit n, as in the Windows "C"
// locale. It does not depend on the process's locale. Such text reaches libraries as std::string
// and 16-bit text that the module only stores.
//
// The code-returning forms resize `out` to `offset` plus the converted length and write from
// `offset`; a unit above 0xFF has no locale form (0x80000046), and a failure to grow the output
// answers 0x80000041. The casts return a new string and throw std::bad_cast for text they cannot
// convert and std::bad_alloc when memory runs out. Stateless; any thread.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"

#include <string>

namespace oxa::text {

result_t MultiByteToWide(const char* begin, const char* end, string16_t& out,
                         string16_t::size_type offset = 0) noexcept;
result_t WideToMultiByte(const char16_t* begin, const char16_t* end, string8_t& out,
                         string8_t::size_type offset = 0) noexcept;

} // namespace oxa::text

namespace wz::helpers {

// Copies the units of [begin, end) to `out` from `offset`.
oxa::result_t AppendWideAt(const char16_t* begin, const char16_t* end, oxa::string16_t& out,
                           oxa::string16_t::size_type offset) noexcept;

} // namespace wz::helpers

namespace wz::helpers::text {

// Despite its name, the locale widening, byte n to unit n; UTF-8 goes through CastToUtf16
// (convert_utf.h).
oxa::string16_t Utf8ToWide(const oxa::string8_t& text);
oxa::string16_t MultiByteToWide(const char* text);
oxa::string16_t MultiByteToWide(const std::string& text);
oxa::string8_t WideToMultiByte(const oxa::string16_t& text);
oxa::string16_t CopyWide(const char16_t* begin, const char16_t* end);
oxa::string8_t FromStdString(const std::string& text);
std::u16string ToStdWString(const oxa::string16_t& text);

} // namespace wz::helpers::text
