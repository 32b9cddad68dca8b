/*
 * Checks the reader that splits a byte stream into lines. An in-memory stream notes the size of
 * each read and can fail a read, fail the size query or report a size that is too large. Most
 * tests go through a helper that reads to the end and also checks how the end is reported. The
 * others look at the exceptions and at the reference the reader holds on the stream.
 */
#include "host/host_object.h"
#include "internal/helpers/storage/io_string_reader.h"
#include "internal/oxa/exception.h"
#include "oxa/io.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wz::helpers::IoStringReader;

// A stream over `content` that records the size of every read and can be told to misbehave.
class TestIO final : public wz::host::HostObject<oxa::IIO>
{
public:
    explicit TestIO(std::string_view content) : m_content(content), m_reportedSize(m_content.size())
    {}

    oxa::result_t Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept override
    {
        // Noted before the failure is returned, so failing reads are in the list too.
        reads.push_back(count);
        if (oxa::Failed(readResult)) {
            return readResult;
        }
        // With 4 bytes left, a read of 10 succeeds and delivers 4. At the end it succeeds with
        // *done at 0.
        const auto available = static_cast<std::uint32_t>(m_content.size() - m_position);
        *done = std::min(count, available);
        std::memcpy(buffer, m_content.data() + m_position, *done);
        m_position += *done;
        return oxa::result::Ok;
    }
    oxa::result_t Write(const void* /*buffer*/, std::uint32_t /*count*/, std::uint32_t* /*done*/) noexcept override
    {
        return oxa::result::NotSupported;
    }
    // Refused, so a reader can only take the bytes from front to back.
    oxa::result_t Seek(std::uint32_t /*origin*/, std::int64_t /*offset*/, std::uint64_t* /*position*/) noexcept override
    {
        return oxa::result::NotSupported;
    }
    oxa::result_t GetPosition(std::uint64_t* position) noexcept override
    {
        *position = m_position;
        return oxa::result::Ok;
    }
    oxa::result_t GetSize(std::uint64_t* size) noexcept override
    {
        *size = m_reportedSize;
        // The size is filled in even when this is a failure, so the caller has to go by the code.
        return sizeResult;
    }
    oxa::result_t SetSize(std::uint64_t /*size*/) noexcept override
    {
        return oxa::result::NotSupported;
    }
    oxa::result_t Flush() noexcept override
    {
        return oxa::result::Ok;
    }

    // Claims more bytes than there are, so that the last read delivers less than asked.
    void ClaimSize(std::uint64_t size)
    {
        m_reportedSize = size;
    }

    std::vector<std::uint32_t> reads;
    // Works for the next read even after a reader is made. sizeResult has to be set earlier,
    // because the reader asks for the size in its constructor.
    oxa::result_t readResult = oxa::result::Ok;
    oxa::result_t sizeResult = oxa::result::Ok;

private:
    std::string m_content;
    // Initialised from m_content, so it must stay declared after it.
    std::uint64_t m_reportedSize;
    std::size_t m_position = 0;
};

// Collects lines until ReadLine answers false. The line object is reused, so each line is copied
// before the next call overwrites it.
std::vector<std::string> AllLines(IoStringReader& reader)
{
    std::vector<std::string> lines;
    oxa::string8_t line;
    while (reader.ReadLine(line)) {
        lines.emplace_back(line.view());
    }
    EXPECT_TRUE(line.empty()) << "the line is emptied at the end";
    EXPECT_FALSE(reader.ReadLine(line)) << "the end stays the end";
    return lines;
}

TEST(IoStringReader, SplitsAtLineFeedsOnly)
{
    struct Case
    {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and is dropped, while carriage returns and zero bytes stay in it.
    // Text after the last feed is a line, but a feed at the very end starts no further one: "\n"
    // gives one empty line and "" gives none. The case with a zero byte passes its length, since a
    // plain literal would be cut off there.
    const Case cases[] = {
        {"a\n\nb", {"a", "", "b"}},
        {"abc", {"abc"}},
        {"", {}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},
        {"\n", {""}},
        {"a\rb\n", {"a\rb"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& [bytes, lines] : cases) {
        TestIO io(bytes);
        IoStringReader reader(&io);
        EXPECT_EQ(AllLines(reader), lines) << '"' << bytes << '"';
    }
}

TEST(IoStringReader, ReturnsALineThatSpansBufferFillsWhole)
{
    const std::string longLine(5000, 'x');
    const std::string bytes = longLine + "\ntail";
    TestIO io(bytes);
    IoStringReader reader(&io);

    EXPECT_EQ(AllLines(reader), (std::vector<std::string>{longLine, "tail"}));
    // 5000 characters, one line feed and the 4 of "tail" make 5005 bytes. The second read asks for
    // just the remainder, and no further read is made to find the end.
    EXPECT_EQ(io.reads, (std::vector<std::uint32_t>{IoStringReader::BufferSize, 5005 - IoStringReader::BufferSize}));
}

TEST(IoStringReader, ALineFeedAtTheEndOfTheBufferEndsTheLine)
{
    // One character less than the buffer puts the first line feed in its last byte and the second
    // at the start of the next fill. The empty line between them must not get lost.
    const std::string line(IoStringReader::BufferSize - 1, 'y');
    const std::string bytes = line + "\n\nz";
    TestIO io(bytes);
    IoStringReader reader(&io);

    EXPECT_EQ(AllLines(reader), (std::vector<std::string>{line, "", "z"}));
}

TEST(IoStringReader, FailuresOfTheStreamAreExceptions)
{
    {
        TestIO io("abc\n");
        io.sizeResult = oxa::result::AccessDenied;
        try {
            IoStringReader reader(&io);
            ADD_FAILURE() << "made without a size";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::AccessDenied);
        }
    }
    {
        TestIO io("abc\n");
        IoStringReader reader(&io);
        io.readResult = oxa::result::SharingViolation;
        oxa::string8_t line;
        try {
            reader.ReadLine(line);
            ADD_FAILURE() << "read a failing stream";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::SharingViolation);
        }
    }
    {
        TestIO io("abc\n");
        // Ten bytes are claimed and four exist. The read itself succeeds, but the reader must not
        // take the shortfall for a normal end.
        io.ClaimSize(10);
        IoStringReader reader(&io);
        oxa::string8_t line;
        EXPECT_THROW(reader.ReadLine(line), oxa::CheckFailedException) << "a short read";
    }
    EXPECT_THROW(IoStringReader(nullptr), oxa::CheckFailedException);
}

TEST(IoStringReader, HoldsOneReferenceToTheStreamWhileItLives)
{
    TestIO io("a\n");
    {
        IoStringReader reader(&io);
        // The reader is the only holder, so the count is its own reference, and 0 after the block
        // shows that it was given back.
        EXPECT_EQ(io.References(), 1);
    }
    EXPECT_EQ(io.References(), 0);
}

} // namespace
