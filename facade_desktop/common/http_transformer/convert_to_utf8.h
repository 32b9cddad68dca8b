// Bytes in a named charset to UTF-8, through ICU, which must have been started (the factories that
// hand out converting transformers start it). Each call converts its input alone, from the
// charset's initial state. Any thread.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::http_transformer {

// `output` becomes the UTF-8 form of [begin, end) read as `charset`, made with `output`'s
// allocator; empty for an empty input. How invalid bytes are substituted and which names ICU
// knows are ICU's. A final zero byte of the converted text is dropped. Failures throw
// std::runtime_error (an unknown charset: "ConvertToUtf8: ucnv_convert(1) fails with error: "
// ICU's code "; input charset: " the name) and leave `output` as it was.
void ConvertToUtf8(const oxa::string8_t& charset, const std::uint8_t* begin, const std::uint8_t* end,
                   oxa::bytes_t& output);

} // namespace wz::http_transformer
