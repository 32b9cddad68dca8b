/*
 * Turns text in a declared charset into UTF-8, for a byte range, a byte vector or a whole stream.
 * The stream path first looks at the charset name alone, then copies the stream into one vector,
 * converts that into a second and wraps the result in a memory stream. Both ConvertToUtf8
 * overloads pass the same options, so a chunk and a stream are read alike.
 */
#include "facade_desktop/anti_phishing_facade/charset/io_charset_converter.h"

#include "facade_desktop/common/http_transformer/content_types.h"
#include "facade_desktop/common/http_transformer/convert_to_utf8.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/string.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace wz::anti_phishing_facade {
namespace {

constexpr http_transformer::Utf8ConversionOptions EngineConversion{.readMailIso2022JpName = true,
                                                                   .failureNamesStatus = true};

bool IsUtf8OrNone(const char* charset)
{
    // The null test has to come first: the dereference and the string built from the pointer both
    // need a real one.
    return charset == nullptr || *charset == '\0' || http_transformer::IsUtf8Charset(oxa::string8_t(charset));
}

} // namespace

void CreateBufferFrom(oxa::IIO* stream, oxa::bytes_t& buffer)
{
    if (stream == nullptr) {
        throw std::invalid_argument("CreateBufferFrom: stream is null");
    }
    std::uint64_t size = 0;
    if (oxa::Failed(stream->GetSize(&size))) {
        throw std::runtime_error("CreateBufferFrom: stream GetSize fail");
    }
    // An empty stream counts as success and returns before the Seek, so its position is not moved.
    // CreateUtf8IIO takes the empty buffer as its sign to hand the original stream back.
    if (size == 0) {
        buffer.clear();
        return;
    }
    // A byte vector holds less than 2^32 bytes; a size cut to 32 bits would read a part and pass
    // it for the whole.
    if (size > std::numeric_limits<oxa::bytes_t::size_type>::max()) {
        throw std::length_error("CreateBufferFrom: stream too large");
    }
    if (oxa::Failed(stream->Seek(oxa::IIO::FromBegin, 0, nullptr))) {
        throw std::runtime_error("CreateBufferFrom: stream Seek fail");
    }
    const auto count = static_cast<oxa::bytes_t::size_type>(size);
    // The bytes land in a local vector, so a failed or short read leaves the caller's buffer as it
    // was.
    oxa::bytes_t read(buffer.get_allocator(), count);
    read.resize(count);
    std::uint32_t done = 0;
    if (oxa::Failed(stream->Read(read.data(), count, &done))) {
        throw std::runtime_error("CreateBufferFrom: stream Read fail");
    }
    // A short read is an error: with a size of 10 and 7 bytes delivered, the last 3 would be
    // filler passed on as text.
    if (done != count) {
        throw std::runtime_error("CreateBufferFrom: Read returned wrong buffer size");
    }
    buffer = std::move(read);
}

void ConvertToUtf8(const char* charset, const services::anti_phishing::heuristic::ByteRange& bytes,
                   oxa::bytes_t& output)
{
    http_transformer::ConvertToUtf8(charset, bytes.begin, bytes.end, output, EngineConversion);
}

void ConvertToUtf8(const char* charset, const oxa::bytes_t& bytes, oxa::bytes_t& output)
{
    http_transformer::ConvertToUtf8(charset, bytes.begin(), bytes.end(), output, EngineConversion);
}

oxa::objptr_t<oxa::IIO> CreateUtf8IIO(const char* charset, oxa::IIO* stream)
{
    if (stream == nullptr) {
        throw std::invalid_argument("CreateUtf8IIO: stream is null");
    }
    if (IsUtf8OrNone(charset)) {
        return oxa::objptr_t<oxa::IIO>(stream);
    }
    oxa::bytes_t buffer;
    CreateBufferFrom(stream, buffer);
    if (buffer.empty()) {
        return oxa::objptr_t<oxa::IIO>(stream);
    }
    oxa::bytes_t converted;
    ConvertToUtf8(charset, buffer, converted);

    oxa::memory_io::ReadOnlyVectorIO* created = nullptr;
    oxa::CheckResult(oxa::memory_io::CreateReadOnlyVectorIO(&created));
    // Adopted before Init, so that the new object is released if Init fails and CheckResult
    // throws.
    auto utf8 = oxa::objptr_t<oxa::IIO>::Adopt(created);
    oxa::CheckResult(created->Init(converted));
    return utf8;
}

} // namespace wz::anti_phishing_facade
