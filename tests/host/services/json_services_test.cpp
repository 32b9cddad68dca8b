/*
 * Checks the text that the host's JSON writer and serializer produce, the token orders the writer
 * refuses, and the descriptor registry's lookups. Printed joins a factory-made writer to an
 * in-memory stream: tokens go in through Tokens() and the text comes out of Finish(), which first
 * requires a complete document. The escaping and misuse tables hold small functions that drive
 * such a writer and return the result of their last call, so one parameterized body serves a whole
 * table. The serializer tests reuse that writer through Json(), with a record's descriptor telling
 * the serializer what to write.
 */
#include "host/descriptor_registry.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/json.h"
#include "oxa/objptr.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using wz::host::IJsonTokenWriter;
using wz::testing::records::Derived;
using wz::testing::records::Inner;
using wz::testing::records::Sample;

constexpr oxa::JsonWriterOptions Pretty{4, 2, 1, 0};
constexpr oxa::JsonWriterOptions Compact{4, 0, 0, 0};
constexpr oxa::JsonWriterOptions CompactAscii{4, 0, 0, 1};

// A host writer over a string; `Finish` completes it and answers the text.
class Printed
{
public:
    // The steps use EXPECT because gtest's ASSERT macros return from the enclosing function and
    // cannot be used in a constructor.
    explicit Printed(const oxa::JsonWriterOptions& options)
    {
        const auto factory = wz::host::CreateJsonWriterFactory();
        EXPECT_EQ(oxa::memory_io::CreateStringIO(m_stream.Receive()), oxa::result::Ok);
        EXPECT_EQ(m_stream->Init(m_text), oxa::result::Ok);
        oxa::objptr_t<oxa::IJsonWriter> writer;
        EXPECT_EQ(factory->CreateWriter(m_stream.Get(), &options, writer.Receive()), oxa::result::Ok);
        // The token interface is asked of the same writer object. The local pointer goes away with
        // this scope, so m_tokens is what keeps the writer alive afterwards.
        EXPECT_EQ(writer->QueryInterface(IJsonTokenWriter::Iid, m_tokens.ReceiveObject()), oxa::result::Ok);
    }

    IJsonTokenWriter& Tokens()
    {
        return *m_tokens;
    }

    // Completing comes before reading, so a document with an open container is reported here. The
    // text is copied because callers such as Json() return it after their Printed is gone.
    std::string Finish()
    {
        EXPECT_EQ(m_tokens->Complete(), oxa::result::Ok);
        return std::string(m_text.view());
    }

private:
    // Declared first and therefore destroyed last: the stream was initialised with this string and
    // the writer holds the stream, so both go before it.
    oxa::string8_t m_text;
    oxa::objptr_t<oxa::memory_io::StringIO> m_stream;
    oxa::objptr_t<IJsonTokenWriter> m_tokens;
};

// Covers a first member and later ones, an array with elements, and an empty object and array,
// which stay {} and [] even in the pretty layout. All containers are closed at the end, as
// Finish() needs.
void WriteDocument(IJsonTokenWriter& tokens)
{
    EXPECT_EQ(tokens.BeginObject(), 0);
    EXPECT_EQ(tokens.Key("a"), 0);
    EXPECT_EQ(tokens.Unsigned(1), 0);
    EXPECT_EQ(tokens.Key("b"), 0);
    EXPECT_EQ(tokens.BeginArray(), 0);
    EXPECT_EQ(tokens.Bool(true), 0);
    EXPECT_EQ(tokens.Double(2.5), 0);
    EXPECT_EQ(tokens.EndArray(), 0);
    EXPECT_EQ(tokens.Key("c"), 0);
    EXPECT_EQ(tokens.BeginObject(), 0);
    EXPECT_EQ(tokens.EndObject(), 0);
    EXPECT_EQ(tokens.Key("d"), 0);
    EXPECT_EQ(tokens.BeginArray(), 0);
    EXPECT_EQ(tokens.EndArray(), 0);
    EXPECT_EQ(tokens.EndObject(), 0);
}

TEST(JsonWriter, LaysOutOneMemberPerLineOrCompactly)
{
    Printed pretty(Pretty);
    WriteDocument(pretty.Tokens());
    EXPECT_EQ(pretty.Finish(), "{\n"
                               "  \"a\": 1,\n"
                               "  \"b\": [\n"
                               "    true,\n"
                               "    2.5\n"
                               "  ],\n"
                               "  \"c\": {},\n"
                               "  \"d\": []\n"
                               "}");
    Printed compact(Compact);
    WriteDocument(compact.Tokens());
    EXPECT_EQ(compact.Finish(), R"({"a":1,"b":[true,2.5],"c":{},"d":[]})");
}

struct EscapeCase
{
    const char* name;
    // A plain function pointer, so the table can be constexpr; lambdas without captures convert to
    // it.
    oxa::result_t (*write)(IJsonTokenWriter&);
    // Expected under Compact, where valid characters above ASCII stay as UTF-8; the next member is
    // the expectation under CompactAscii.
    std::string_view text;
    std::string_view ascii;
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const EscapeCase& example, std::ostream* out)
{
    *out << example.name;
}

class JsonEscaping : public ::testing::TestWithParam<EscapeCase>
{};

TEST_P(JsonEscaping, WritesValidJson)
{
    // Each mode gets its own writer, since a writer takes a single value at the top. A refused
    // write ends the test before Finish() would complain about an empty document as well.
    Printed plain(Compact);
    ASSERT_EQ(GetParam().write(plain.Tokens()), oxa::result::Ok);
    EXPECT_EQ(plain.Finish(), GetParam().text);
    Printed ascii(CompactAscii);
    ASSERT_EQ(GetParam().write(ascii.Tokens()), oxa::result::Ok);
    EXPECT_EQ(ascii.Finish(), GetParam().ascii);
}

constexpr EscapeCase EscapeCases[] = {
    {"QuotesAndBackslashes", [](IJsonTokenWriter& w) { return w.String("q\"b\\s/"); }, R"("q\"b\\s/")",
     R"("q\"b\\s/")"},
    {"ControlCharacters", [](IJsonTokenWriter& w) { return w.String(std::string_view("\n\t\x01\0", 4)); },
     R"("\n\t\u0001\u0000")", R"("\n\t\u0001\u0000")"},
    {"Utf8AboveAscii", [](IJsonTokenWriter& w) { return w.String("\xC3\xA4"); }, "\"\xC3\xA4\"", R"("\u00e4")"},
    {"Utf16Pair", [](IJsonTokenWriter& w) { return w.String(std::u16string_view(u"\U0001F600")); },
     "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")"},
    {"LoneSurrogate", [](IJsonTokenWriter& w) { return w.String(std::u16string_view(u"a\xD800z")); }, R"("a\ud800z")",
     R"("a\ud800z")"},
    {"ByteThatStartsNoSequence", [](IJsonTokenWriter& w) { return w.String("a\xFFz"); }, "\"a\xEF\xBF\xBDz\"",
     R"("a\ufffdz")"},
    {"KeysToo",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginObject(), 0);
         EXPECT_EQ(w.Key("k\"\xC3\xA4"), 0);
         // The largest 64-bit value must appear with all its digits; a detour through double would
         // round it.
         EXPECT_EQ(w.Unsigned(std::numeric_limits<std::uint64_t>::max()), 0);
         return w.EndObject();
     },
     "{\"k\\\"\xC3\xA4\":18446744073709551615}", R"({"k\"\u00e4":18446744073709551615})"},
    {"NonFiniteNumbers", [](IJsonTokenWriter& w) { return w.Double(std::numeric_limits<double>::infinity()); }, "null",
     "null"},
};

// The names become part of the test names, so a new case needs a unique one made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, JsonEscaping, ::testing::ValuesIn(EscapeCases),
                         [](const auto& example) { return std::string(example.param.name); });

struct MisuseCase
{
    const char* name;
    // Returns the code of the offending call; calls leading up to it are checked inside the
    // function, so a wrong code there is not mistaken for the expected refusal.
    oxa::result_t (*misuse)(IJsonTokenWriter&);
};

void PrintTo(const MisuseCase& example, std::ostream* out)
{
    *out << example.name;
}

class JsonWriterMisuse : public ::testing::TestWithParam<MisuseCase>
{};

TEST_P(JsonWriterMisuse, IsAnInvalidState)
{
    // Finish() is not called, because these token sequences leave no complete document behind.
    Printed printed(Compact);
    EXPECT_EQ(GetParam().misuse(printed.Tokens()), oxa::result::InvalidState);
}

// Together the cases require the writer to know which kind of container is open, whether a key
// still waits for its value, and whether the top already has its one value.
constexpr MisuseCase MisuseCases[] = {
    {"KeyAtTheTop", [](IJsonTokenWriter& w) { return w.Key("k"); }},
    {"ValueWithoutKey",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginObject(), 0);
         return w.Unsigned(1);
     }},
    {"KeyAfterKey",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginObject(), 0);
         EXPECT_EQ(w.Key("a"), 0);
         return w.Key("b");
     }},
    {"KeyInArray",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginArray(), 0);
         return w.Key("a");
     }},
    {"ClosingTheOtherKind",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginObject(), 0);
         return w.EndArray();
     }},
    {"ClosingAfterAKey",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginObject(), 0);
         // The object itself may be closed, but "a" has no value yet, and closing now would leave
         // a key without one.
         EXPECT_EQ(w.Key("a"), 0);
         return w.EndObject();
     }},
    {"SecondValueAtTheTop",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.Bool(true), 0);
         return w.Bool(false);
     }},
    {"CompletingNothing", [](IJsonTokenWriter& w) { return w.Complete(); }},
    {"CompletingAnOpenObject",
     [](IJsonTokenWriter& w) {
         EXPECT_EQ(w.BeginObject(), 0);
         return w.Complete();
     }},
};

INSTANTIATE_TEST_SUITE_P(Tokens, JsonWriterMisuse, ::testing::ValuesIn(MisuseCases),
                         [](const auto& example) { return std::string(example.param.name); });

TEST(JsonWriterFactory, KnowsVersion4Alone)
{
    const auto factory = wz::host::CreateJsonWriterFactory();
    oxa::string8_t text;
    oxa::objptr_t<oxa::memory_io::StringIO> stream;
    ASSERT_EQ(oxa::memory_io::CreateStringIO(stream.Receive()), oxa::result::Ok);
    ASSERT_EQ(stream->Init(text), oxa::result::Ok);
    oxa::IJsonWriter* writer = nullptr;
    // Differs from Pretty in the leading 3 alone, so the version is what causes NotSupported.
    const oxa::JsonWriterOptions older{3, 2, 1, 0};
    EXPECT_EQ(factory->CreateWriter(stream.Get(), &older, &writer), oxa::result::NotSupported);
    EXPECT_EQ(factory->CreateWriter(stream.Get(), nullptr, &writer), oxa::result::InvalidArgument);
    EXPECT_EQ(factory->CreateWriter(nullptr, &Pretty, &writer), oxa::result::InvalidArgument);
    EXPECT_EQ(writer, nullptr);
}

template <class Record>
std::string Json(const Record& record, const oxa::JsonWriterOptions& options = Compact)
{
    // The view holds the record's address, so the record has to live through Serialize. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    Printed printed(options);
    const oxa::SerObjView view{&record, oxa::ser::DescriptorOf<Record>(), nullptr};
    EXPECT_EQ(wz::host::CreateJsonSerializer()->Serialize(&view, &printed.Tokens(), 0, 0), oxa::result::Ok);
    return printed.Finish();
}

TEST(JsonSerializer, WritesEveryFieldUnderItsName)
{
    // Members not set here print their defaults, such as ratio 0.5 and inner id 7. Empty vectors
    // still appear, as [], and fixed arrays are written at full length: setting triple[2] alone
    // gives [0,0,7].
    Sample sample;
    sample.small = 1;
    sample.word = 2;
    sample.number = 3;
    sample.big = 4;
    sample.stamp = 5;
    sample.text = "t";
    sample.wide = u"w";
    sample.bytes = {9};
    sample.texts.push_back(oxa::string8_t("x"));
    sample.digest[0] = 1;
    sample.triple[2] = 7;
    sample.inners.push_back(Inner{1, oxa::string8_t("one")});
    EXPECT_EQ(Json(sample),
              R"({"small":1,"word":2,"number":3,"big":4,"ratio":0.5,"enabled":true,"stamp":5,"text":"t","wide":"w",)"
              R"("bytes":[9],"numbers":[],"texts":["x"],"digest":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"triple":[0,0,7],)"
              R"("inner":{"id":7,"label":""},"inners":[{"id":1,"label":"one"}]})");
}

TEST(JsonSerializer, WritesTheBaseRecordsFieldsAsTheRecordsOwn)
{
    // The base's fields stand directly in the object; no nested object or extra name marks where
    // they come from.
    Derived derived;
    derived.id = 5;
    derived.label = "base";
    EXPECT_EQ(Json(derived), R"({"id":5,"label":"base"})");
}

TEST(JsonSerializer, NeedsAHostWriter)
{
    // A writer that lacks the host's token interface. Its other functions answer 0, so a
    // serializer that used them without asking for that interface would not end in NoInterface.
    struct ForeignWriter final : oxa::IJsonWriter
    {
        // The object lives on the stack, so counting references must not lead to its deletion; a
        // constant answer does that.
        std::uint32_t AddRef() noexcept override
        {
            return 1;
        }
        std::uint32_t Release() noexcept override
        {
            return 1;
        }
        oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
        {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        oxa::result_t Reserved3() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved4() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved5() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved6() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved7() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved8() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved9() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved10() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved11() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved12() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved13() noexcept override
        {
            return 0;
        }
        oxa::result_t Reserved14() noexcept override
        {
            return 0;
        }
        oxa::result_t Complete() noexcept override
        {
            return 0;
        }
    } foreign;
    const Inner record;
    const oxa::SerObjView view{&record, oxa::ser::DescriptorOf<Inner>(), nullptr};
    const auto serializer = wz::host::CreateJsonSerializer();
    EXPECT_EQ(serializer->Serialize(&view, &foreign, 0, 0), oxa::result::NoInterface);
    // The same foreign writer is passed, so InvalidArgument here shows that the missing view is
    // noticed before the writer's interface is.
    EXPECT_EQ(serializer->Serialize(nullptr, &foreign, 0, 0), oxa::result::InvalidArgument);
}

TEST(DescriptorRegistry, FindsTheRegisteredDescriptorsByTypeID)
{
    const oxa::SerObjDescriptor* descriptors[] = {oxa::ser::DescriptorOf<Inner>(), oxa::ser::DescriptorOf<Sample>()};
    const auto registry = wz::host::CreateDescriptorRegistry(descriptors);
    const oxa::SerObjDescriptor* found = nullptr;
    ASSERT_EQ(registry->GetDescriptor(Sample::TypeId, &found), oxa::result::Ok);
    // Compared by address: the registry hands out the registered descriptor itself, not a copy.
    EXPECT_EQ(found, oxa::ser::DescriptorOf<Sample>());
    // Derived has a descriptor, but it was not given to this registry. The variable still holds
    // Sample's from the lookup above, so the null below shows that a failed lookup clears it.
    EXPECT_EQ(registry->GetDescriptor(Derived::TypeId, &found), oxa::result::NotFound);
    EXPECT_EQ(found, nullptr);
}

TEST(DescriptorRegistry, RefusesTwoDescriptorsOfOneTypeID)
{
    // Even the very same descriptor given twice counts as a duplicate. This and a null entry are
    // refused while the registry is built, not at a later lookup.
    const oxa::SerObjDescriptor* twice[] = {oxa::ser::DescriptorOf<Inner>(), oxa::ser::DescriptorOf<Inner>()};
    EXPECT_THROW(wz::host::CreateDescriptorRegistry(twice), std::invalid_argument);
    const oxa::SerObjDescriptor* missing[] = {nullptr};
    EXPECT_THROW(wz::host::CreateDescriptorRegistry(missing), std::invalid_argument);
}

} // namespace
