// The media-type lists of the transformer factories, and the two tests they decide by. Pure
// functions; any thread.
#pragma once

#include "oxa/allocator.h"
#include "oxa/string.h"
#include "wz/http_transformer/transformer_factories.h"

#include <string_view>

namespace wz::http_transformer {

// The lists each factory starts with, made with `allocator` (null: the process heap).
SupportedContentTypes Utf8DefaultContentTypes(oxa::IAllocator* allocator);
// The UTF-8 list, then multipart/form-data and the empty media type.
SupportedContentTypes PersonalInfoDefaultContentTypes(oxa::IAllocator* allocator);
// application/x-www-form-urlencoded and the empty media type.
SupportedContentTypes UrlEncodingDefaultContentTypes(oxa::IAllocator* allocator);

// Whether `types` lists `mediaType`: the text before its first "/" is the type, all after it the
// subtype (without a "/" the subtype is empty). Bytes compare exactly; case matters.
bool IsSupportedContentType(const SupportedContentTypes& types, std::string_view mediaType);

// Whether `charset` names UTF-8: "utf-8" or "utf8" in any case.
bool IsUtf8Charset(const oxa::string8_t& charset);

} // namespace wz::http_transformer
