#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using oxa::IIO;

enum class Kind
{
    String,
    Vector,
    ReadOnlyVector
};

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::String:
        return "string IO";
    case Kind::Vector:
        return "vector IO";
    case Kind::ReadOnlyVector:
        return "read-only vector IO";
    }
    return "?";
}

oxa::bytes_t Bytes(const std::string& text)
{
    oxa::bytes_t bytes;
    bytes.append(text.begin(), text.end());
    return bytes;
}

// A bound stream of `kind` over `initial`; a string IO writes into `text`.
oxa::objptr_t<IIO> MakeStream(Kind kind, const std::string& initial, oxa::string8_t& text)
{
    switch (kind) {
    case Kind::String: {
        oxa::objptr_t<oxa::memory_io::StringIO> stream;
        EXPECT_EQ(oxa::memory_io::CreateStringIO(stream.Receive()), oxa::result::Ok);
        text = initial.c_str();
        EXPECT_EQ(stream->Init(text), oxa::result::Ok);
        return oxa::objptr_t<IIO>(stream.Get());
    }
    case Kind::Vector: {
        oxa::objptr_t<oxa::memory_io::VectorIO> stream;
        EXPECT_EQ(oxa::memory_io::CreateVectorIO(stream.Receive()), oxa::result::Ok);
        EXPECT_EQ(stream->Init(Bytes(initial)), oxa::result::Ok);
        return oxa::objptr_t<IIO>(stream.Get());
    }
    case Kind::ReadOnlyVector: {
        oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> stream;
        EXPECT_EQ(oxa::memory_io::CreateReadOnlyVectorIO(stream.Receive()), oxa::result::Ok);
        EXPECT_EQ(stream->Init(Bytes(initial)), oxa::result::Ok);
        return oxa::objptr_t<IIO>(stream.Get());
    }
    }
    return nullptr;
}

// Everything the stream holds; its position stays.
std::string Content(IIO& stream)
{
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    EXPECT_EQ(stream.GetPosition(&position), oxa::result::Ok);
    EXPECT_EQ(stream.GetSize(&size), oxa::result::Ok);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::uint32_t done = 0;
    EXPECT_EQ(stream.Seek(IIO::FromBegin, 0, nullptr), oxa::result::Ok);
    EXPECT_EQ(stream.Read(bytes.data(), static_cast<std::uint32_t>(size), &done), oxa::result::Ok);
    EXPECT_EQ(stream.Seek(IIO::FromBegin, static_cast<std::int64_t>(position), nullptr), oxa::result::Ok);
    bytes.resize(done);
    return bytes;
}

struct Outcome
{
    oxa::result_t code;
    std::uint32_t done;
    // What a read brought.
    std::string read;
};

Outcome ReadAt(IIO& stream, std::uint32_t origin, std::int64_t offset, std::uint32_t count)
{
    EXPECT_EQ(stream.Seek(origin, offset, nullptr), oxa::result::Ok);
    std::string buffer(count, '\0');
    std::uint32_t done = 99;
    const oxa::result_t code = stream.Read(buffer.data(), count, &done);
    buffer.resize(done);
    return {code, done, buffer};
}

Outcome WriteAt(IIO& stream, std::int64_t position, const std::string& bytes)
{
    EXPECT_EQ(stream.Seek(IIO::FromBegin, position, nullptr), oxa::result::Ok);
    std::uint32_t done = 99;
    const oxa::result_t code = stream.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done);
    return {code, done, {}};
}

using namespace std::string_view_literals;

constexpr std::int64_t Beyond4GiB = std::int64_t{1} << 32;

struct StreamCase
{
    const char* name;
    Kind kind;
    std::string_view initial;
    Outcome (*act)(IIO&);
    oxa::result_t code;
    std::uint32_t done;
    std::string_view read;
    std::string_view content;
    std::uint64_t position;
};

void PrintTo(const StreamCase& example, std::ostream* out)
{
    *out << example.name;
}

class MemoryStreams : public ::testing::TestWithParam<StreamCase>
{};

TEST_P(MemoryStreams, DoWhatTheTableSays)
{
    const StreamCase& example = GetParam();
    oxa::string8_t text;
    const oxa::objptr_t<IIO> stream = MakeStream(example.kind, std::string(example.initial), text);
    ASSERT_TRUE(stream);

    const Outcome outcome = example.act(*stream);

    EXPECT_EQ(outcome.code, example.code);
    EXPECT_EQ(outcome.done, example.done);
    EXPECT_EQ(outcome.read, example.read);
    EXPECT_EQ(Content(*stream), example.content);
    std::uint64_t position = 0;
    EXPECT_EQ(stream->GetPosition(&position), oxa::result::Ok);
    EXPECT_EQ(position, example.position);
    if (example.kind == Kind::String) {
        EXPECT_EQ(text.view(), example.content) << "a string IO works on the caller's string";
    }
}

constexpr StreamCase StreamCases[] = {
    {"ReadOfEmptyString", Kind::String, "", [](IIO& s) { return ReadAt(s, IIO::FromBegin, 0, 4); }, 0, 0, "", "", 0},
    {"ReadAtEnd", Kind::String, "abcd", [](IIO& s) { return ReadAt(s, IIO::FromEnd, 0, 4); }, 0, 0, "", "abcd", 4},
    {"ReadPastEnd", Kind::Vector, "abcd", [](IIO& s) { return ReadAt(s, IIO::FromBegin, 9, 4); }, 0, 0, "", "abcd", 9},
    {"ReadFrom4GiB", Kind::Vector, "abcd", [](IIO& s) { return ReadAt(s, IIO::FromBegin, Beyond4GiB, 4); }, 0, 0, "",
     "abcd", static_cast<std::uint64_t>(Beyond4GiB)},
    {"ReadTakesWhatIsLeft", Kind::ReadOnlyVector, "abcdef", [](IIO& s) { return ReadAt(s, IIO::FromBegin, 4, 10); }, 0,
     2, "ef", "abcdef", 6},
    {"ReadFromCurrent", Kind::String, "abcdef",
     [](IIO& s) {
         EXPECT_EQ(s.Seek(IIO::FromBegin, 1, nullptr), 0);
         return ReadAt(s, IIO::FromCurrent, 2, 2);
     },
     0, 2, "de", "abcdef", 5},
    {"SeekBeforeStartStopsAtZero", Kind::String, "abcdef",
     [](IIO& s) {
         std::uint64_t position = 99;
         EXPECT_EQ(s.Seek(IIO::FromBegin, 4, nullptr), 0);
         const oxa::result_t code = s.Seek(IIO::FromCurrent, -10, &position);
         return Outcome{code, static_cast<std::uint32_t>(position), ""};
     },
     0, 0, "", "abcdef", 0},
    {"SeekFromUnknownOriginCountsFromStart", Kind::Vector, "abcdef",
     [](IIO& s) {
         std::uint64_t position = 99;
         EXPECT_EQ(s.Seek(IIO::FromEnd, 0, nullptr), 0);
         const oxa::result_t code = s.Seek(7, 3, &position);
         return Outcome{code, static_cast<std::uint32_t>(position), ""};
     },
     0, 3, "", "abcdef", 3},
    {"WriteOverTheEndGrows", Kind::String, "abcd", [](IIO& s) { return WriteAt(s, 3, "12345"); }, 0, 5, "", "abc12345",
     8},
    {"WriteInside", Kind::Vector, "abcdef", [](IIO& s) { return WriteAt(s, 1, "XY"); }, 0, 2, "", "aXYdef", 3},
    {"WriteAfterSeekBeyondEndFillsGapWithZeros", Kind::Vector, "ab", [](IIO& s) { return WriteAt(s, 5, "Z"); }, 0, 1,
     "", "ab\0\0\0Z"sv, 6},
    {"WriteReachingPast4GiBRunsOutOfMemory", Kind::String, "ab",
     [](IIO& s) { return WriteAt(s, Beyond4GiB - 1, "xy"); }, oxa::result::OutOfMemory, 0, "", "ab",
     static_cast<std::uint64_t>(Beyond4GiB - 1)},
    {"WriteOnReadOnlyWritesNothing", Kind::ReadOnlyVector, "abcd", [](IIO& s) { return WriteAt(s, 2, "12345"); },
     oxa::result::NotSupported, 0, "", "abcd", 2},
    {"WriteInsideReadOnlyWritesNothing", Kind::ReadOnlyVector, "abcd", [](IIO& s) { return WriteAt(s, 0, "1"); },
     oxa::result::NotSupported, 0, "", "abcd", 0},
    {"SetSizeOf4GiBChangesNothing", Kind::String, "abcd",
     [](IIO& s) { return Outcome{s.SetSize(std::uint64_t{1} << 32), 0, ""}; }, oxa::result::OutOfMemory, 0, "", "abcd",
     0},
    {"SetSizeShrinksAndKeepsThePosition", Kind::Vector, "abcdef",
     [](IIO& s) {
         EXPECT_EQ(s.Seek(IIO::FromBegin, 5, nullptr), 0);
         return Outcome{s.SetSize(2), 0, ""};
     },
     0, 0, "", "ab", 5},
    {"SetSizeGrowsWithZeros", Kind::String, "ab", [](IIO& s) { return Outcome{s.SetSize(4), 0, ""}; }, 0, 0, "",
     "ab\0\0"sv, 0},
    {"SetSizeOfReadOnlyIsRefused", Kind::ReadOnlyVector, "abcd", [](IIO& s) { return Outcome{s.SetSize(1), 0, ""}; },
     oxa::result::NotSupported, 0, "", "abcd", 0},
    {"FlushAnswersOk", Kind::Vector, "ab", [](IIO& s) { return Outcome{s.Flush(), 0, ""}; }, 0, 0, "", "ab", 0},
};

INSTANTIATE_TEST_SUITE_P(Operations, MemoryStreams, ::testing::ValuesIn(StreamCases),
                         [](const auto& example) { return std::string(example.param.name); });

class EveryMemoryStream : public ::testing::TestWithParam<Kind>
{};

TEST_P(EveryMemoryStream, IsAnObjectOfTheModuleThatOffersItsStreamAlone)
{
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    oxa::string8_t text;
    oxa::objptr_t<IIO> stream = MakeStream(GetParam(), "ab", text);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before + 1) << KindName(GetParam());

    for (const oxa::iid_t iid : {oxa::iid_t{0}, IIO::Iid}) {
        void* found = nullptr;
        ASSERT_EQ(stream->QueryInterface(iid, &found), oxa::result::Ok);
        EXPECT_EQ(found, stream.Get());
        EXPECT_EQ(stream->Release(), 1U) << "the query added one reference";
    }
    void* other = &text;
    EXPECT_EQ(stream->QueryInterface(0x9CCA5603, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);

    stream.Reset();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
}

TEST_P(EveryMemoryStream, RefusesMissingArguments)
{
    oxa::string8_t text;
    const oxa::objptr_t<IIO> stream = MakeStream(GetParam(), "ab", text);
    char buffer[2] = {};
    std::uint32_t done = 0;
    EXPECT_EQ(stream->Read(buffer, 2, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(stream->Read(nullptr, 2, &done), oxa::result::InvalidArgument);
    EXPECT_EQ(stream->Write(buffer, 2, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(stream->GetPosition(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(stream->GetSize(nullptr), oxa::result::InvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryMemoryStream, ::testing::Values(Kind::String, Kind::Vector, Kind::ReadOnlyVector));

TEST(VectorIO, KeepsItsOwnCopyOfTheBytes)
{
    oxa::bytes_t bytes = Bytes("abc");
    oxa::objptr_t<oxa::memory_io::VectorIO> stream;
    ASSERT_EQ(oxa::memory_io::CreateVectorIO(stream.Receive()), oxa::result::Ok);
    ASSERT_EQ(stream->Init(bytes), oxa::result::Ok);

    bytes[0] = 'X';
    std::uint32_t done = 0;
    ASSERT_EQ(stream->Write("Z", 1, &done), oxa::result::Ok);

    EXPECT_EQ(Content(*stream), "Zbc");
    EXPECT_EQ(bytes, Bytes("Xbc"));
}

TEST(StringIO, InitStartsAgainAtPositionZero)
{
    oxa::string8_t first = "first";
    oxa::string8_t second = "second";
    oxa::objptr_t<oxa::memory_io::StringIO> stream;
    ASSERT_EQ(oxa::memory_io::CreateStringIO(stream.Receive()), oxa::result::Ok);
    ASSERT_EQ(stream->Init(first), oxa::result::Ok);
    ASSERT_EQ(stream->Seek(IIO::FromEnd, 0, nullptr), oxa::result::Ok);

    ASSERT_EQ(stream->Init(second), oxa::result::Ok);
    std::uint32_t done = 0;
    ASSERT_EQ(stream->Write("S", 1, &done), oxa::result::Ok);

    EXPECT_EQ(second, "Second");
    EXPECT_EQ(first, "first");
}

TEST(StringIO, UnboundIsEmptyAndCannotGrow)
{
    oxa::objptr_t<oxa::memory_io::StringIO> stream;
    ASSERT_EQ(oxa::memory_io::CreateStringIO(stream.Receive()), oxa::result::Ok);
    char buffer[2] = {};
    std::uint32_t done = 7;
    EXPECT_EQ(stream->Read(buffer, 2, &done), oxa::result::Ok);
    EXPECT_EQ(done, 0U);
    EXPECT_EQ(stream->Write("ab", 2, &done), oxa::result::NotInitialized);
    EXPECT_EQ(stream->SetSize(1), oxa::result::NotInitialized);
}

} // namespace
