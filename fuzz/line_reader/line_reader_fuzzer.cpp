// The line reader over a memory IO holding any bytes.
//
// Properties: reading throws nothing; no line holds a LF; and the lines, joined by LF, give the
// bytes back, with the final LF when the bytes end in one. Inputs longer than the reader's buffer
// make lines that span refills.
#include "fuzz/check.h"
#include "internal/helpers/storage/io_string_reader.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using wz::fuzz::Require;

constexpr char LineFeed = '\n';

oxa::objptr_t<oxa::IIO> StreamOf(const std::uint8_t* data, std::size_t size)
{
    oxa::bytes_t bytes;
    bytes.append(data, data + size);
    oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> stream;
    Require(oxa::Succeeded(oxa::memory_io::CreateReadOnlyVectorIO(stream.Receive())), "a stream can be made");
    Require(oxa::Succeeded(stream->Init(bytes)), "a stream can be bound");
    return oxa::objptr_t<oxa::IIO>(stream.Get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto stream = StreamOf(data, size);
    wz::helpers::IoStringReader reader(stream.Get());
    std::string joined;
    oxa::string8_t line;
    bool first = true;
    while (reader.ReadLine(line)) {
        Require(line.find(LineFeed) == oxa::string8_t::npos, "a line holds no LF");
        if (!first) {
            joined += LineFeed;
        }
        joined.append(line.begin(), line.end());
        first = false;
    }
    Require(line.empty(), "the end leaves the line empty");
    if (size != 0 && data[size - 1] == LineFeed) {
        joined += LineFeed;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    Require(joined == std::string(reinterpret_cast<const char*>(data), size), "the lines give the bytes back");
    return 0;
}
