// Bytes in a named charset to UTF-8, through ICU, which must have been started (the factories that
// hand out converting transformers start it). Each call converts its input alone, from the
// charset's initial state. Any thread.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::http_transformer {

// What a caller's conversions add to the transformers' own.
struct Utf8ConversionOptions
{
    // Mail clients declare ISO-2022-JP as "_iso-2022-jp$ESC" (exactly so), a name that ICU does not
    // know: read it as "csISO2022JP".
    bool readMailIso2022JpName = false;
    // The failure of the conversion pass names ICU's status: ", status = " and the number.
    bool failureNamesStatus = false;
};

// `output` becomes the UTF-8 form of [begin, end) read as `charset`, made with `output`'s
// allocator; empty for an empty input. How invalid bytes are substituted and which names ICU
// knows are ICU's; a null or empty name is no name ICU knows. A final zero byte of the converted
// text is dropped. Failures throw std::runtime_error (an unknown charset: "ConvertToUtf8:
// ucnv_convert(1) fails with error: " ICU's code "; input charset: " the name; "ConvertToUtf8:
// ucnv_convert: destSize is 0" for an input that converts to nothing; "ConvertToUtf8: ucnv_convert
// fail" and "ConvertToUtf8: ucnv_convert size incorrect" for a failed conversion pass),
// std::length_error for an input ICU cannot take, and std::bad_alloc; they leave `output` as it
// was.
void ConvertToUtf8(const char* charset, const std::uint8_t* begin, const std::uint8_t* end, oxa::bytes_t& output,
                   const Utf8ConversionOptions& options = {});
void ConvertToUtf8(const oxa::string8_t& charset, const std::uint8_t* begin, const std::uint8_t* end,
                   oxa::bytes_t& output);

} // namespace wz::http_transformer
