// Page bodies and mail text in their declared charset, made UTF-8 for the heuristic engine, which
// reads nothing else. The HTTP session converts each body chunk by itself; the mail session hands
// the engine a stream of the converted text in place of a body stream. ICU converts (see
// facade_desktop/common/http_transformer/convert_to_utf8.h), so it must have been started. No
// state: any thread, at once.
//
// Every failure throws: std::invalid_argument for a missing stream, std::runtime_error for a
// stream that cannot be read or a conversion that fails, std::length_error and std::bad_alloc
// for what memory cannot hold, oxa::CheckResultFailedException for a stream that cannot be made.
// Nothing else is thrown, whatever the charset name and the bytes; no partial output is handed
// out.
#pragma once

#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"
#include "wz/anti_phishing/heuristic_engine.h"

namespace wz::anti_phishing_facade {

// A stream that reads as UTF-8: `stream` itself when `charset` is null, empty, "utf-8" or "utf8"
// in any case (unread), or when it holds nothing; otherwise a new read-only memory stream of its
// converted content at position 0, whose Write and SetSize answer 0x80000042. `stream` is read
// from its start and left at its end.
oxa::objptr_t<oxa::IIO> CreateUtf8IIO(const char* charset, oxa::IIO* stream);

// The whole of `stream`, read from its start in one call of Read.
void CreateBufferFrom(oxa::IIO* stream, oxa::bytes_t& buffer);

// `output` becomes the UTF-8 form of the bytes read as `charset`. "_iso-2022-jp$ESC", as mail
// clients write it, is read as ISO-2022-JP.
void ConvertToUtf8(const char* charset, const services::anti_phishing::heuristic::ByteRange& bytes,
                   oxa::bytes_t& output);
void ConvertToUtf8(const char* charset, const oxa::bytes_t& bytes, oxa::bytes_t& output);

} // namespace wz::anti_phishing_facade
