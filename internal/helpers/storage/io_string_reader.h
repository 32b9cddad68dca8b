// Reads an oxa::IIO line by line, from its start to the size it had when the reader was made (the
// stream is to be at its start). Only LF ends a line: a CR before it stays in the line. Bytes are not decoded. The
// reader keeps a reference to the IO; one thread at a time.
#pragma once

#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

#include <array>
#include <cstdint>

namespace wz::helpers {

class IoStringReader
{
public:
    static constexpr std::uint32_t BufferSize = 4096;

    // Asks `io` for its size; a failure throws oxa::CheckResultFailedException, a null `io`
    // oxa::CheckFailedException.
    explicit IoStringReader(oxa::IIO* io);
    IoStringReader(const IoStringReader&) = delete;
    IoStringReader& operator=(const IoStringReader&) = delete;
    ~IoStringReader() = default;

    // The next line in `line` and true, or false when nothing is left. An empty line counts; a
    // last line without LF is returned when it is not empty. A failing read throws
    // oxa::CheckResultFailedException, a read that delivers less than asked
    // oxa::CheckFailedException.
    bool ReadLine(oxa::string8_t& line);

private:
    // Fills the buffer with the next bytes; false when all have been taken.
    bool Refill();

    oxa::objptr_t<oxa::IIO> m_io;
    std::uint64_t m_size = 0;
    std::uint64_t m_taken = 0;
    std::array<char, BufferSize> m_buffer{};
    std::uint32_t m_readIndex = 0;
    std::uint32_t m_filled = 0;
};

} // namespace wz::helpers
