// The conversion of page chunks and mail streams to UTF-8 for the heuristic engine: what the bytes
// become, which streams pass unchanged, the stream that holds the converted text, and every
// failure, with hostile names and bodies that must fail only as documented.
#include "facade_desktop/anti_phishing_facade/charset/io_charset_converter.h"
#include "host/host_object.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/vector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::services::anti_phishing::heuristic::ByteRange;

// The code that FakeStream returns from the step a case breaks. None of the expected messages
// contains it, so the tests tell failures apart by their text and not by this value.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
// Two Cyrillic letters, one byte each in windows-1251. The same text takes four bytes in Utf8Er,
// so a test that mixes up the source size and the converted size fails.
constexpr const char* Cp1251Er = "\xCF\xF0";
constexpr const char* Utf8Er = "\xD0\x9F\xD1\x80";
// "Nihon" in ISO-2022-JP: switch to JIS X 0208, two characters, switch back to ASCII.
constexpr const char* Iso2022JpNihon = "\x1B$BF|K\\\x1B(B";
// Two characters of three bytes each, while the ISO-2022-JP form spends two bytes on each and six
// more on the two escape sequences.
constexpr const char* Utf8Nihon = "\xE6\x97\xA5\xE6\x9C\xAC";

// Copies by iterators and not through c_str(), so zero bytes inside the text survive; the case
// about the final zero depends on it.
oxa::bytes_t Bytes(const std::string& text)
{
    oxa::bytes_t bytes;
    bytes.append(text.begin(), text.end());
    return bytes;
}

std::string Text(const oxa::bytes_t& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The range points into the text and owns nothing, so the string must outlive the conversion. An
// empty string gives a range whose begin equals its end.
ByteRange RangeOf(const std::string& text)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the text's bytes are the range.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    return {begin, begin + text.size()};
}

// The output of a conversion, or the text of what it threw.
struct Outcome
{
    // Empty after a failure, but also after a conversion of empty input, so it does not tell the
    // two apart by itself.
    std::string output;
    // Empty when the conversion returned normally; otherwise the whole text of the exception,
    // which is compared exactly.
    std::string failure;

    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
    {
        return out << "{output \"" << outcome.output << "\", failure \"" << outcome.failure << "\"}";
    }
};

// Runs the range form and folds both endings into one value that can be compared. Only
// std::runtime_error becomes an Outcome; an exception of another type leaves this function and
// fails the test that called it.
Outcome Converted(const char* charset, const std::string& input)
{
    // Starts with text in it, so that one buffer shows two rules: a success replaces what was
    // there and does not append to it, and a failure changes nothing.
    oxa::bytes_t output = Bytes("before");
    try {
        wz::anti_phishing_facade::ConvertToUtf8(charset, RangeOf(input), output);
        return {Text(output), {}};
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(Text(output), "before") << "a failure leaves the output alone";
        return {{}, failure.what()};
    }
}

// Builds the full message expected for a refused conversion. The status is printed as a number:
// U_FILE_ACCESS_ERROR is 4, so x-no-such-charset ends in "error: 4; input charset:
// x-no-such-charset". A null charset and an empty one both appear as an empty name.
std::string UnknownCharset(const std::string& name, int status)
{
    return "ConvertToUtf8: ucnv_convert(1) fails with error: " + std::to_string(status) + "; input charset: " + name;
}

struct ConversionCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* what;
    // A plain pointer and not a std::string, because one case passes null.
    const char* charset;
    std::string input;
    Outcome outcome;
};

// GoogleTest prints a parameter through this operator; without it the report would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ConversionCase& tested)
{
    return out << tested.what;
}

class Conversion : public ::testing::TestWithParam<ConversionCase>
{};

// Runs each case through both overloads, so a rule kept by only one of them shows up here.
TEST_P(Conversion, GivesTheUtf8TextOrTheFailure)
{
    const auto& [what, charset, input, outcome] = GetParam();
    EXPECT_EQ(Converted(charset, input), outcome);

    // The vector form converts the same.
    oxa::bytes_t output;
    // Output and message are compared on separate paths. A throw in a case that expects text still
    // fails, because the failure text of that case is empty and the message is not.
    try {
        wz::anti_phishing_facade::ConvertToUtf8(charset, Bytes(input), output);
        EXPECT_EQ(Text(output), outcome.output);
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(failure.what(), outcome.failure);
    }
}

// The zero case is built with an explicit length, since a plain literal would end at the first
// zero. Its input CF 00 00 would become D0 9F 00 00, and one zero is dropped, which leaves D0 9F
// 00. Empty input succeeds with empty output, while input that has bytes but yields no character
// is a failure; the two cases "nothing" and "converts_to_nothing" keep these apart.
INSTANTIATE_TEST_SUITE_P(
    EveryCase, Conversion,
    ::testing::Values(
        ConversionCase{"cp1251", "windows-1251", Cp1251Er, {Utf8Er, {}}},
        ConversionCase{"nothing", "windows-1251", "", {"", {}}},
        ConversionCase{"mail_name_of_iso_2022_jp", "_iso-2022-jp$ESC", Iso2022JpNihon, {Utf8Nihon, {}}},
        // Only the exact name is the mail clients' own; another is ICU's to know, and it does not.
        ConversionCase{"mail_name_in_capitals",
                       "_ISO-2022-JP$ESC",
                       Iso2022JpNihon,
                       {{}, UnknownCharset("_ISO-2022-JP$ESC", U_FILE_ACCESS_ERROR)}},
        ConversionCase{
            "one_final_zero_dropped", "windows-1251", std::string("\xCF\0\0", 3), {std::string("\xD0\x9F\0", 3), {}}},
        ConversionCase{
            "unknown", "x-no-such-charset", Cp1251Er, {{}, UnknownCharset("x-no-such-charset", U_FILE_ACCESS_ERROR)}},
        // ICU would read a missing name as its default converter, which the environment picks.
        ConversionCase{"no_name", nullptr, Cp1251Er, {{}, UnknownCharset("", U_ILLEGAL_ARGUMENT_ERROR)}},
        ConversionCase{"empty_name", "", Cp1251Er, {{}, UnknownCharset("", U_ILLEGAL_ARGUMENT_ERROR)}},
        // Only escape sequences: the text has no character.
        ConversionCase{"converts_to_nothing",
                       "csISO2022JP",
                       "\x1B$B",
                       {{}, UnknownCharset("csISO2022JP", U_STRING_NOT_TERMINATED_WARNING)}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// Later a mail session hands on whatever a message declares; the conversion must answer with its
// output or a documented failure, and nothing else.
TEST(HostileConversion, FailsOnlyAsDocumented)
{
    // Far longer than a real charset name, to show that the length of a name alone leads to a
    // documented failure and not to an overrun.
    const std::string longName(100000, 'x');
    std::string everyByte;
    // Starts at 1 because the string also serves as a name and is passed through c_str(), where a
    // zero would end it at once.
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    // Real converters with state or wide units stand beside names with stray bytes, format
    // specifiers, a path, a trailing comma and an escape sequence. Each name meets each body,
    // which makes 14 times 8, or 112 conversions.
    const std::vector<std::string> names{longName,        everyByte, "utf-8\xFF\xFE", "UTF-16",
                                         "UTF-32",        "SCSU",    "BOCU-1",        "ISO-2022-KR",
                                         "ibm-930",       "UTF-7",   "%s%s%n",        "../../../etc/passwd",
                                         "windows-1251,", "\x1B$B"};
    // The bodies include a lone zero, half of a UTF-16 surrogate pair in little-endian order,
    // escape sequences with no text between them, and a run of 70000 bytes, which is more than 16
    // bits can count. Those with a zero byte need an explicit length.
    const std::vector<std::string> bodies{std::string(1, '\0'),
                                          "\xFF",
                                          std::string("\x00\xD8", 2),
                                          "\x1B$B\x1B(B",
                                          "+AGEA-",
                                          everyByte,
                                          std::string(3, '\xFF'),
                                          std::string(70000, '\x80')};
    int converted = 0;
    int refused = 0;
    for (const std::string& name : names) {
        for (const std::string& body : bodies) {
            oxa::bytes_t output;
            try {
                wz::anti_phishing_facade::ConvertToUtf8(name.c_str(), RangeOf(body), output);
                ++converted;
            } catch (const std::runtime_error&) {
                ++refused;
            } catch (...) {
                // The name is cut to 40 characters because one of them has 100000.
                ADD_FAILURE() << "an undocumented failure for " << name.substr(0, 40);
            }
        }
    }
    // Without these two checks the loop would also pass if all conversions were refused, or if
    // none were, and one of the two paths had never run.
    EXPECT_GT(converted, 0) << "some of the names are ICU's";
    EXPECT_GT(refused, 0) << "some are not";
}

// A stream that answers from a text and records which calls it got.
class FakeStream final : public wz::host::HostObject<oxa::IIO>
{
public:
    explicit FakeStream(std::string content) : m_content(std::move(content)), size(m_content.size())
    {}

    // Notes the call first, so that a failing read is recorded too, and on failure touches neither
    // the buffer nor the count.
    oxa::result_t Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept override
    {
        calls.emplace_back("Read");
        if (oxa::Failed(readFailure)) {
            return readFailure;
        }
        // The smallest of what is asked for, what is left and the cap. With two bytes of content,
        // position 0 and a cap of 1, a read of two bytes gives one and still returns Ok. The
        // subtraction is unsigned, so position must not lie beyond the content when this runs.
        const std::size_t taken = std::min<std::size_t>({count, m_content.size() - position, shortRead});
        std::memcpy(buffer, m_content.data() + position, taken);
        position += taken;
        *done = static_cast<std::uint32_t>(taken);
        return oxa::result::Ok;
    }
    oxa::result_t Write(const void* /*buffer*/, std::uint32_t /*count*/, std::uint32_t* /*done*/) noexcept override
    {
        calls.emplace_back("Write");
        return oxa::result::NotSupported;
    }
    // Takes the offset as an absolute position whatever the origin is, so it is right only for
    // seeks from the beginning. The recorded text, such as "Seek 0 0" for origin 0 and offset 0,
    // lets the tests hold callers to that.
    oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* /*position*/) noexcept override
    {
        calls.emplace_back("Seek " + std::to_string(origin) + " " + std::to_string(offset));
        if (oxa::Failed(seekFailure)) {
            return seekFailure;
        }
        position = static_cast<std::size_t>(offset);
        return oxa::result::Ok;
    }
    oxa::result_t GetPosition(std::uint64_t* /*position*/) noexcept override
    {
        calls.emplace_back("GetPosition");
        return oxa::result::NotSupported;
    }
    // Reports the size field and not the length of the content, and fills it in even when it
    // returns a failure, so a caller that ignores the result would go on with a plausible size.
    oxa::result_t GetSize(std::uint64_t* reported) noexcept override
    {
        calls.emplace_back("GetSize");
        *reported = size;
        return sizeFailure;
    }
    oxa::result_t SetSize(std::uint64_t /*size*/) noexcept override
    {
        calls.emplace_back("SetSize");
        return oxa::result::NotSupported;
    }
    oxa::result_t Flush() noexcept override
    {
        calls.emplace_back("Flush");
        return oxa::result::Ok;
    }

private:
    // Must stay declared before size, because the constructor computes size from it and members
    // are initialised in the order of declaration.
    const std::string m_content;

public:
    // What GetSize claims. Read goes by the content, so a test can make the two disagree.
    std::uint64_t size;
    // Starts past the beginning, as a stream that was read before.
    std::size_t position = 1;
    // The most that one Read hands out; the default sets no limit.
    std::size_t shortRead = std::numeric_limits<std::size_t>::max();
    oxa::result_t sizeFailure = oxa::result::Ok;
    oxa::result_t seekFailure = oxa::result::Ok;
    oxa::result_t readFailure = oxa::result::Ok;
    // The calls in the order they came. Tests compare the whole list, so an extra call fails them
    // as well as a missing one.
    std::vector<std::string> calls;
};

class Utf8Stream : public ::testing::Test
{
protected:
    // Runs after the locals of the test body are gone and while m_stream still exists, so a
    // reference or module object that is left over here was leaked by the conversion.
    ~Utf8Stream() override
    {
        EXPECT_EQ(m_stream.References(), 0);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    // All that the returned stream holds, read from its start.
    static std::string Content(oxa::IIO& stream)
    {
        std::uint64_t size = 0;
        EXPECT_EQ(stream.GetSize(&size), oxa::result::Ok);
        // Earlier reads and seeks may have left the stream anywhere, so this goes back to the
        // start. The stream is at its end afterwards.
        EXPECT_EQ(stream.Seek(oxa::IIO::FromBegin, 0, nullptr), oxa::result::Ok);
        std::string content(static_cast<std::size_t>(size), '\0');
        std::uint32_t done = 0;
        EXPECT_EQ(stream.Read(content.data(), static_cast<std::uint32_t>(size), &done), oxa::result::Ok);
        EXPECT_EQ(done, size);
        return content;
    }

    // Taken before m_stream is built and compared while it is still alive, so the check relies on
    // the fake not being counted as a module object.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    FakeStream m_stream{Cp1251Er};
};

TEST_F(Utf8Stream, AUtf8OrUnnamedCharsetGivesTheStreamItselfUnread)
{
    // The cast gives null the same type as the decayed literals; a bare nullptr in the list would
    // keep its element type from being deduced.
    for (const char* charset : {"utf-8", "UTF-8", "Utf8", "utf8", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(charset == nullptr ? "(null)" : charset);
        const auto utf8 = wz::anti_phishing_facade::CreateUtf8IIO(charset, &m_stream);
        EXPECT_EQ(utf8.Get(), &m_stream);
        // The returned pointer holds one reference of its own and drops it at the end of each
        // round, so the count is 1 every time and does not grow.
        EXPECT_EQ(m_stream.References(), 1);
    }
    EXPECT_THAT(m_stream.calls, IsEmpty());
}

TEST_F(Utf8Stream, AnEmptyStreamIsItsOwnUtf8)
{
    // The inner block makes the returned pointer let go before the reference count is checked.
    FakeStream empty{""};
    {
        const auto utf8 = wz::anti_phishing_facade::CreateUtf8IIO("windows-1251", &empty);
        EXPECT_EQ(utf8.Get(), &empty);
    }
    // A size of 0 ends the work before any seek or read.
    EXPECT_THAT(empty.calls, ElementsAre("GetSize"));
    EXPECT_EQ(empty.References(), 0);
}

TEST_F(Utf8Stream, AnotherCharsetGivesAReadOnlyStreamOfTheConvertedText)
{
    const auto utf8 = wz::anti_phishing_facade::CreateUtf8IIO("windows-1251", &m_stream);

    ASSERT_NE(utf8.Get(), &m_stream);
    EXPECT_EQ(m_stream.References(), 0) << "the converted stream keeps its own copy";
    EXPECT_THAT(m_stream.calls, ElementsAre("GetSize", "Seek 0 0", "Read"));
    // The fake starts at 1, is moved to 0 and then gives both of its bytes.
    EXPECT_EQ(m_stream.position, 2U) << "the given stream is left at its end";
    std::uint64_t position = 99;
    EXPECT_EQ(utf8->GetPosition(&position), oxa::result::Ok);
    EXPECT_EQ(position, 0U);
    EXPECT_EQ(Content(*utf8), Utf8Er);

    std::uint32_t done = 99;
    EXPECT_EQ(utf8->Write("x", 1, &done), oxa::result::NotSupported);
    // A refused write must still set the count to 0, so that a caller who looks only at the count
    // does not believe that a byte was written.
    EXPECT_EQ(done, 0U);
    EXPECT_EQ(utf8->SetSize(0), oxa::result::NotSupported);
    EXPECT_EQ(utf8->Flush(), oxa::result::Ok);
    // Read once more to show that the refused Write and SetSize left the text as it was.
    EXPECT_EQ(Content(*utf8), Utf8Er);
}

// The converted text has four bytes. From the start, 1 gives 1; 2 further gives 3; one before the
// end is again 3; 10 back would be negative and stops at 0; the unknown origin 7 with offset 2
// lands on 2 and is no error; 5 past the end gives 9, which is allowed.
TEST_F(Utf8Stream, TheConvertedStreamSeeksAsTheFrameworksStreamsDo)
{
    const auto utf8 = wz::anti_phishing_facade::CreateUtf8IIO("windows-1251", &m_stream);
    struct Case
    {
        std::uint32_t origin;
        std::int64_t offset;
        std::uint64_t position;
    };
    // Seeks run one after another, each from where the last one left.
    for (const Case& testCase :
         {Case{oxa::IIO::FromBegin, 1, 1}, Case{oxa::IIO::FromCurrent, 2, 3}, Case{oxa::IIO::FromEnd, -1, 3},
          Case{oxa::IIO::FromCurrent, -10, 0}, Case{7, 2, 2}, Case{oxa::IIO::FromEnd, 5, 9}}) {
        SCOPED_TRACE(testCase.position);
        std::uint64_t position = 99;
        EXPECT_EQ(utf8->Seek(testCase.origin, testCase.offset, &position), oxa::result::Ok);
        EXPECT_EQ(position, testCase.position);
    }
    char buffer[4] = {};
    std::uint32_t done = 99;
    EXPECT_EQ(utf8->Read(buffer, sizeof(buffer), &done), oxa::result::Ok);
    EXPECT_EQ(done, 0U) << "nothing is read beyond the end";
    // A null position is accepted by callers who do not need the result. Two of the four bytes are
    // left after this seek, so the read into the larger buffer gives just the second letter.
    EXPECT_EQ(utf8->Seek(oxa::IIO::FromBegin, 2, nullptr), oxa::result::Ok);
    EXPECT_EQ(utf8->Read(buffer, sizeof(buffer), &done), oxa::result::Ok);
    EXPECT_EQ(std::string(buffer, done), "\xD1\x80");
}

TEST_F(Utf8Stream, AFailedConversionHandsOutNoStream)
{
    try {
        (void)wz::anti_phishing_facade::CreateUtf8IIO("x-no-such-charset", &m_stream);
        ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), UnknownCharset("x-no-such-charset", U_FILE_ACCESS_ERROR));
    }
    // A null stream is a caller's error and has another type: std::invalid_argument is a
    // logic_error, which a handler for std::runtime_error does not catch.
    EXPECT_THROW((void)wz::anti_phishing_facade::CreateUtf8IIO("windows-1251", nullptr), std::invalid_argument);
}

struct ReadingCase
{
    const char* what;
    // Changes the stream so that reading it fails.
    void (*breakStream)(FakeStream&);
    std::string failure;
    // The exact calls up to and including the one that fails; nothing may be called after it.
    std::vector<std::string> calls;
};

std::ostream& operator<<(std::ostream& out, const ReadingCase& tested)
{
    return out << tested.what;
}

class StreamReading : public ::testing::TestWithParam<ReadingCase>
{};

// Breaks one step and reads the same stream twice, first directly and then through CreateUtf8IIO,
// which must pass on the same message unchanged.
TEST_P(StreamReading, FailsWithTheStepThatFailed)
{
    const auto& [what, breakStream, failure, calls] = GetParam();
    FakeStream stream{Cp1251Er};
    breakStream(stream);
    oxa::bytes_t buffer = Bytes("before");

    try {
        wz::anti_phishing_facade::CreateBufferFrom(&stream, buffer);
        ADD_FAILURE() << "read";
    } catch (const std::exception& thrown) {
        EXPECT_EQ(std::string(thrown.what()), failure);
    }
    EXPECT_EQ(Text(buffer), "before");
    // Compared before the second attempt, which adds its own calls to the same list.
    EXPECT_EQ(stream.calls, calls);
    try {
        (void)wz::anti_phishing_facade::CreateUtf8IIO("windows-1251", &stream);
        ADD_FAILURE() << "converted";
    } catch (const std::exception& thrown) {
        EXPECT_EQ(std::string(thrown.what()), failure);
    }
    EXPECT_EQ(stream.References(), 0);
}

// In the short read the stream reports two bytes, gives one and returns Ok, so only the comparison
// of the count with the size can notice it. The lambdas capture nothing, which lets them convert
// to the plain function pointer in ReadingCase.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, StreamReading,
    ::testing::Values(ReadingCase{"size",
                                  [](FakeStream& stream) { stream.sizeFailure = HostFailure; },
                                  "CreateBufferFrom: stream GetSize fail",
                                  {"GetSize"}},
                      ReadingCase{"seek",
                                  [](FakeStream& stream) { stream.seekFailure = HostFailure; },
                                  "CreateBufferFrom: stream Seek fail",
                                  {"GetSize", "Seek 0 0"}},
                      ReadingCase{"read",
                                  [](FakeStream& stream) { stream.readFailure = HostFailure; },
                                  "CreateBufferFrom: stream Read fail",
                                  {"GetSize", "Seek 0 0", "Read"}},
                      ReadingCase{"short_read",
                                  [](FakeStream& stream) { stream.shortRead = 1; },
                                  "CreateBufferFrom: Read returned wrong buffer size",
                                  {"GetSize", "Seek 0 0", "Read"}},
                      // Cut to 32 bits, the size would be 2 and the read would pass for the whole stream.
                      ReadingCase{"beyond_memory",
                                  [](FakeStream& stream) { stream.size = (std::uint64_t{1} << 32) + 2; },
                                  "CreateBufferFrom: stream too large",
                                  {"GetSize"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// The fake starts at position 1, so without the seek only nine of the ten bytes would be left to
// read.
TEST(BufferReading, ReadsTheWholeStreamFromItsStart)
{
    FakeStream stream{"whole text"};
    oxa::bytes_t buffer = Bytes("before");
    wz::anti_phishing_facade::CreateBufferFrom(&stream, buffer);
    EXPECT_EQ(Text(buffer), "whole text");
    EXPECT_THAT(stream.calls, ElementsAre("GetSize", "Seek 0 0", "Read"));

    FakeStream empty{""};
    // The buffer still holds the text of the first read, so this shows that an empty stream clears
    // it and does not leave old content behind.
    wz::anti_phishing_facade::CreateBufferFrom(&empty, buffer);
    EXPECT_THAT(buffer, IsEmpty());

    try {
        wz::anti_phishing_facade::CreateBufferFrom(nullptr, buffer);
        ADD_FAILURE() << "read";
    } catch (const std::invalid_argument& failure) {
        EXPECT_EQ(std::string(failure.what()), "CreateBufferFrom: stream is null");
    }
}

} // namespace
