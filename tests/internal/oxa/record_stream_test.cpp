/*
 * Checks RecordStream through a fake tracer that hands out memory blocks, grows or refuses to grow
 * them, and keeps the text of committed records. Formatting is covered by tables of cases: a
 * case's lambda writes into a fresh stream, Written commits it, and the text that reached the
 * tracer is compared with the expected one. The remaining tests drive the tracer directly, because
 * they also look at how often and with what sizes it was called, or at what happens when it is
 * off, absent or refuses memory. Text shows up in the committed list only after a commit, so a
 * test commits before it looks there.
 */
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <ios>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using oxa::tracer::Code;
using oxa::tracer::Fill;
using oxa::tracer::RecordStream;
using oxa::tracer::Width;
using testing::ElementsAre;

// Keeps each record in a block of exactly the size asked for, and moves it on growth, so that a
// write past the end or through a stale pointer shows under AddressSanitizer.
class RecordingTracer final : public oxa::ITracer
{
public:
    // Looked at only when a new record is asked for; growth requests are answered without regard
    // to it.
    bool enabled = true;
    // How many growth requests to refuse before granting again.
    int refusals = 0;
    // Counts first requests and growth requests alike, so a value of 1 also proves that no growth
    // was tried.
    int getRecordCalls = 0;
    std::vector<std::uint32_t> growthRequests;
    std::vector<std::string> committed;

    // The reference count is a constant because the tests keep the tracer on the stack: its scope
    // ends its life, and Release must not delete it.
    std::uint32_t AddRef() noexcept override
    {
        return 1;
    }
    std::uint32_t Release() noexcept override
    {
        return 1;
    }
    oxa::result_t QueryInterface(oxa::iid_t, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }

    // Serves two kinds of request, told apart by the level. Trace_level::Grow means that *buffer
    // holds the current block and should be replaced by one of the given size; any other level
    // starts a new record.
    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override
    {
        ++getRecordCalls;
        if (level != oxa::trace_level::Grow) {
            if (!enabled) {
                // *buffer is left as the caller set it, so the result code is what tells the
                // caller that there is no record.
                return oxa::result::False;
            }
            m_record = std::make_unique<char[]>(size);
            m_size = size;
            *buffer = m_record.get();
            return oxa::result::Ok;
        }
        growthRequests.push_back(size);
        // The caller must pass in the block it got last. This holds after a refusal too, although
        // the refusal nulls *buffer: the old block is still owned here, and the next growth or
        // commit is checked against it.
        EXPECT_EQ(*buffer, m_record.get());
        if (refusals > 0) {
            --refusals;
            *buffer = nullptr;
            return oxa::result::OutOfMemory;
        }
        auto grown = std::make_unique<char[]>(size);
        // The minimum matters in both directions. Growing from 1024 to 2048 copies the 1024 old
        // bytes, while a request for 6 after a refusal is smaller than the old block and may copy
        // only 6.
        std::copy(m_record.get(), m_record.get() + std::min(size, m_size), grown.get());
        m_record = std::move(grown);
        m_size = size;
        *buffer = m_record.get();
        return oxa::result::Ok;
    }

    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override
    {
        EXPECT_EQ(buffer, m_record.get());
        EXPECT_LE(length, m_size);
        // The text is copied by length, so the record needs no terminating zero, and the copy
        // outlives the block freed next.
        committed.emplace_back(buffer, length);
        m_record.reset();
        return oxa::result::Ok;
    }

private:
    std::unique_ptr<char[]> m_record;
    std::uint32_t m_size = 0;
};

// Makes a pointer with a chosen address for printing only; it must not be dereferenced.
const void* Pointer(std::uintptr_t value)
{
    return std::bit_cast<const void*>(value);
}

// Runs one write on its own tracer and stream, so flags, fill and width can't leak between cases.
// The stream is declared after the tracer and is therefore destroyed before it. If nothing was
// committed, at(0) throws and the test fails instead of reading past the end.
std::string Written(const std::function<void(RecordStream&)>& write)
{
    RecordingTracer tracer;
    RecordStream record(&tracer, oxa::trace_level::Info);
    write(record);
    record.Commit();
    return tracer.committed.at(0);
}

TEST(RecordStream, LevelOffCostsOneCallAndCommitsNothing)
{
    RecordingTracer tracer;
    tracer.enabled = false;
    RecordStream record(&tracer, oxa::trace_level::Verbose);
    EXPECT_FALSE(record);
    // The 2000 characters would call for growth in a live record. With the level off they must not
    // reach the tracer, which the call count below confirms.
    record << "text" << 42 << std::string(2000, 'x');
    record.Commit();
    EXPECT_EQ(tracer.getRecordCalls, 1);
    EXPECT_TRUE(tracer.committed.empty());
}

TEST(RecordStream, WithoutTracerThereIsNoRecord)
{
    RecordStream record(nullptr, oxa::trace_level::Error);
    EXPECT_FALSE(record);
    record << "text";
    record.Commit();
}

TEST(RecordStream, CommitsOnceWithTheTextWritten)
{
    RecordingTracer tracer;
    // Trace commits by itself: its record is already in the list on the next line, with the
    // arguments joined without separators.
    oxa::tracer::Trace(&tracer, oxa::trace_level::Info, "wz::Thing::Start", ", count = ", 3U);
    EXPECT_THAT(tracer.committed, ElementsAre("wz::Thing::Start, count = 3"));

    RecordStream record(&tracer, oxa::trace_level::Info);
    record << "again";
    record.Commit();
    record.Commit();
    // One record comes from Trace and one from the stream, so the second Commit added nothing.
    EXPECT_EQ(tracer.committed.size(), 2U);
}

struct WriteCase
{
    const char* name;
    std::function<void(RecordStream&)> write;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriteCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const WriteCase& writeCase, std::ostream* out)
{
    *out << writeCase.name;
}

// GoogleTest accepts only letters, digits and underscores here, and a name may appear only once
// within an instantiation.
std::string CaseName(const testing::TestParamInfo<WriteCase>& test)
{
    return test.param.name;
}

class RecordStreamWrites : public testing::TestWithParam<WriteCase>
{};

TEST_P(RecordStreamWrites, WriteAsTheStreamRulesSay)
{
    EXPECT_EQ(Written(GetParam().write), GetParam().expected);
}

// Wide text comes out as UTF-8. A surrogate pair within one write becomes one four-byte sequence,
// but halves from two writes are not joined and give three bytes each. Width counts bytes, not
// characters: U+00E9 takes two, so a width of 4 adds two dots.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordStreamWrites,
    testing::Values(WriteCase{"NullText", [](RecordStream& r) { r << static_cast<const char*>(nullptr); }, "(null)"},
                    WriteCase{"NullWideText", [](RecordStream& r) { r << static_cast<const char16_t*>(nullptr); },
                              "(null)"},
                    WriteCase{"FrameworkString", [](RecordStream& r) { r << oxa::string8_t("abc"); }, "abc"},
                    WriteCase{"WideTextAsUtf8", [](RecordStream& r) { r << u"\u00e9\u20ac"; }, "\xc3\xa9\xe2\x82\xac"},
                    WriteCase{"PairAsOneSequence", [](RecordStream& r) { r << oxa::string16_t(u"\U0001F600"); },
                              "\xf0\x9f\x98\x80"},
                    WriteCase{"LoneSurrogateAsItsOwnValue", [](RecordStream& r) { r << u"a\xd800" << u"\xdc00"; },
                              "a\xed\xa0\x80\xed\xb0\x80"},
                    WriteCase{"WideTextIsOneField", [](RecordStream& r) { r << Width{4} << Fill{'.'} << u"\u00e9"; },
                              "..\xc3\xa9"}),
    CaseName);

// Negative numbers in hex or octal show the two's complement at the width of their type: -1 as a
// 32-bit int gives eight f digits, and a 64-bit -2 gives sixteen digits. The 32-bit minimum has a
// case because its positive counterpart does not fit the type. A std::uint8_t prints as a number,
// so 65 is not "A".
INSTANTIATE_TEST_SUITE_P(
    Numbers, RecordStreamWrites,
    testing::Values(
        WriteCase{"NegativeDecimal", [](RecordStream& r) { r << -1; }, "-1"},
        WriteCase{"Minimum", [](RecordStream& r) { r << std::numeric_limits<std::int32_t>::min(); }, "-2147483648"},
        WriteCase{"NegativeHex", [](RecordStream& r) { r << std::hex << -1; }, "ffffffff"},
        WriteCase{"NegativeOctal", [](RecordStream& r) { r << std::oct << -1; }, "37777777777"},
        WriteCase{"Negative64Hex", [](RecordStream& r) { r << std::hex << std::int64_t{-2}; }, "fffffffffffffffe"},
        WriteCase{"Unsigned64", [](RecordStream& r) { r << std::numeric_limits<std::uint64_t>::max(); },
                  "18446744073709551615"},
        WriteCase{"ByteAsNumber", [](RecordStream& r) { r << std::uint8_t{65}; }, "65"},
        WriteCase{"Bool", [](RecordStream& r) { r << true << false; }, "10"},
        WriteCase{"Zero", [](RecordStream& r) { r << std::hex << 0U; }, "0"},
        WriteCase{"ShowBaseHex", [](RecordStream& r) { r << std::showbase << std::hex << 255U; }, "0xff"},
        WriteCase{"ShowBaseOctal", [](RecordStream& r) { r << std::showbase << std::oct << 8U; }, "010"},
        WriteCase{"ShowBaseDecimal", [](RecordStream& r) { r << std::showbase << 8U; }, "8"},
        WriteCase{"BackToDecimal", [](RecordStream& r) { r << std::hex << 255U << " " << std::dec << 255U; }, "ff 255"},
        WriteCase{"OtherManipulatorIgnored",
                  [](RecordStream& r) { r << std::boolalpha << std::uppercase << true << std::hex << 255U; }, "1ff"},
        WriteCase{"FloatFieldLeavesIntegers", [](RecordStream& r) { r << std::fixed << std::scientific << 7; }, "7"}),
    CaseName);

// Width applies to the next field and is then spent, while fill and adjustment stay. With internal
// adjustment the fill goes after the sign or the 0x prefix: -42 in five places gets two zeros
// after the minus.
INSTANTIATE_TEST_SUITE_P(
    Padding, RecordStreamWrites,
    testing::Values(WriteCase{"RightByDefault", [](RecordStream& r) { r << Width{5} << "ab"; }, "   ab"},
                    WriteCase{"Left", [](RecordStream& r) { r << std::left << Width{5} << "ab" << "|"; }, "ab   |"},
                    WriteCase{"InternalAfterSign",
                              [](RecordStream& r) { r << std::internal << Width{5} << Fill{'0'} << -42; }, "-0042"},
                    WriteCase{"WidthLastsOneField", [](RecordStream& r) { r << Width{4} << 1 << 2; }, "   12"},
                    WriteCase{"FillStays", [](RecordStream& r) { r << Fill{'-'} << Width{3} << 1 << Width{3} << 2; },
                              "--1--2"},
                    WriteCase{"NarrowerThanText", [](RecordStream& r) { r << Width{2} << "abcd"; }, "abcd"},
                    WriteCase{"PointerInternal",
                              [](RecordStream& r) {
                                  // The first pointer is four characters long, so six stars go
                                  // between 0x and 1f to reach ten. The second shows that the
                                  // width is gone.
                                  r << Width{10} << Fill{'*'} << std::internal << Pointer(0x1f) << "|" << Pointer(0x1f);
                              },
                              "0x******1f|0x1f"},
                    WriteCase{"NullPointer", [](RecordStream& r) { r << static_cast<const void*>(nullptr); }, "0x0"},
                    WriteCase{"PointerIgnoresBase", [](RecordStream& r) { r << std::oct << Pointer(0x1f); }, "0x1f"}),
    CaseName);

// A Code is 0x and eight digits whatever the flags say, and leaves those flags as they were. In
// the left-adjusted case its zeros are not replaced by the star fill, yet the 1 that follows is
// still padded to "1**".
INSTANTIATE_TEST_SUITE_P(
    ResultCodes, RecordStreamWrites,
    testing::Values(
        WriteCase{"EightDigits", [](RecordStream& r) { r << Code{oxa::result::NotImplemented}; }, "0x80000043"},
        WriteCase{"ZeroFilled", [](RecordStream& r) { r << Code{1}; }, "0x00000001"},
        WriteCase{
            "FlagsUnchangedAfterwards",
            [](RecordStream& r) { r << std::hex << std::showbase << Code{oxa::result::NotImplemented} << " " << 255U; },
            "0x80000043 0xff"},
        WriteCase{"ZerosStayInFrontWhenLeftAdjusted",
                  [](RecordStream& r) { r << std::left << Fill{'*'} << Code{0x1f} << Width{3} << 1; }, "0x0000001f1**"},
        WriteCase{"CheckFailure",
                  [](RecordStream& r) {
                      oxa::tracer::WriteCheckFailure(r, "internal/oxa/thing.cpp", 42, "Call()",
                                                     "OXA_SUCCEEDED(_result)", oxa::result::InvalidArgument);
                  },
                  "internal/oxa/thing.cpp:42(Call()),(OXA_SUCCEEDED(_result)) failed: result = 0x80000046"},
        WriteCase{"BooleanCheckFailureInDecimal",
                  [](RecordStream& r) {
                      // Hex is set beforehand to show that the line number and the one-byte result
                      // ignore it; otherwise they would read ffffffff and a.
                      r << std::hex;
                      oxa::tracer::WriteCheckFailure(r, nullptr, -1, "ok", "ok", std::uint8_t{10});
                  },
                  "(null):-1(ok),(ok) failed: result = 10"}),
    CaseName);

TEST(RecordStream, WritesAnExceptionsFullText)
{
    const oxa::RuntimeError error(u"GetTracer error: can't get interface");
    // The expected text is taken from the exception itself, so this test does not pin its wording,
    // only that the stream writes all of it.
    const auto fullText = error.GetFullText();
    EXPECT_EQ(Written([&](RecordStream& r) { r << "failed: " << error; }),
              "failed: " + std::string(fullText.data(), fullText.size()));
}

TEST(RecordStream, A600ByteMessageGrowsOnceTo1024)
{
    RecordingTracer tracer;
    const std::string message(600, 'm');
    RecordStream record(&tracer, oxa::trace_level::Info);
    record << "head " << message;
    record.Commit();
    // The five bytes of "head " and the 600 that follow need 605, so one step to 1024 is enough.
    // The earlier bytes must survive the move to the new block.
    EXPECT_THAT(tracer.growthRequests, ElementsAre(1024U));
    EXPECT_THAT(tracer.committed, ElementsAre("head " + message));
}

TEST(RecordStream, GrowthDoublesOrTakesWhatTheWriteNeeds)
{
    RecordingTracer tracer;
    RecordStream record(&tracer, oxa::trace_level::Info);
    std::string expected;
    for (int piece = 0; piece < 30; ++piece) {
        // Neighbouring pieces use different letters, so a lost or misplaced piece changes the
        // text. After 26 pieces the letters start again at a.
        const std::string text(100, static_cast<char>('a' + piece % 26));
        record << text;
        expected += text;
    }
    const std::string large(6000, 'z');
    record << large;
    record.Commit();
    // The pieces pass 1024 at 1100 bytes and 2048 at 2100. At 3000 bytes the large text needs
    // 9000, more than twice 4096, so exactly 9000 is requested, with no extra byte for a
    // terminator.
    EXPECT_THAT(tracer.growthRequests, ElementsAre(1024U, 2048U, 4096U, 9000U));
    EXPECT_THAT(tracer.committed, ElementsAre(expected + large));
}

TEST(RecordStream, RefusedGrowthDiscardsTheTextAndTheNextWriteStartsAfresh)
{
    RecordingTracer tracer;
    tracer.refusals = 1;
    RecordStream record(&tracer, oxa::trace_level::Info);
    // The 600 characters trigger the refusal, which also drops the "start " already written. The
    // width set afterwards still applies, so "tail" takes six bytes.
    record << "start " << std::string(600, 'x') << Width{6} << "tail";
    record.Commit();
    // The refused request asked for 1024; the next one only for the field that then came.
    EXPECT_THAT(tracer.growthRequests, ElementsAre(1024U, 6U));
    EXPECT_THAT(tracer.committed, ElementsAre("  tail"));
}

TEST(RecordStream, RefusedGrowthWithNothingAfterCommitsAnEmptyRecord)
{
    RecordingTracer tracer;
    tracer.refusals = 1;
    RecordStream record(&tracer, oxa::trace_level::Info);
    record << "start " << std::string(600, 'x');
    record.Commit();
    // One empty string differs from an empty list: the record is still handed back to the tracer,
    // with length zero.
    EXPECT_THAT(tracer.committed, ElementsAre(""));
}

} // namespace
