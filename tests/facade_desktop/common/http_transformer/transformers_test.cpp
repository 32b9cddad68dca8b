// The UTF-8 and URL-decoding transformers as the pipeline gets them from their factories: what a
// message's inputs become, call by call, and how a conversion fails.
#include "transformer_test_host.h"
#include "wz/http_transformer/transformer_factories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace wz::tests;
namespace http_transformer = wz::http_transformer;

// Drives the transformers the way the pipeline does: a factory is made by class id, the factory
// makes a transformer from a message's header, and the transformer is then called once per input.
// The table suites check result codes and exact output bytes row by row, and the other tests cover
// failures, null arguments, interface queries and memory. A TransformerHost stands under each test
// and counts objects and blocks when it goes, so factories, transformers and outputs have to be
// released before it.
constexpr oxa::result_t Failure = oxa::result::UnknownException;
// The bytes are U+041F U+0440. The tables reach the same two letters from CF F0 in windows-1251
// and from F0 D2 in koi8-r, so the output shows which charset was really applied.
constexpr const char* CyrillicUtf8 = "\xD0\x9F\xD1\x80";

// One response: its Content-Type, the inputs the pipeline hands its transformer in turn, and what
// each comes out as.
struct Conversion
{
    // Becomes part of the test's name, so it has to be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* name;
    std::string contentType;
    std::vector<std::string> inputs;
    // Holds exactly one entry per input; the test asserts the sizes before it pairs them by index.
    std::vector<std::string> outputs;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Conversion& conversion, std::ostream* out)
{
    *out << conversion.name;
}

// The inputs of one row go through one transformer in order, so a row with several inputs also
// states what is carried from call to call. In the koi8-r row the second input F0 D2 has no tag,
// yet is converted with the charset found in the first.
std::vector<Conversion> Conversions()
{
    // A std::string, because the rows join it to literals with +, which two plain literals do not
    // allow.
    const std::string koi8MetaTag = R"(<meta http-equiv="Content-Type" content="text/html; charset=koi8-r">)";
    // Rows with zero bytes give the length explicitly, as a string made from a bare literal would
    // end at the first zero. They show that just one zero goes, and only from the end: CF 00 00
    // becomes D0 9F 00, while 00 CF keeps its leading zero.
    return {
        {"Windows1251", "text/html; charset=windows-1251", {"\xCF\xF0"}, {CyrillicUtf8}},
        {"Utf8IsCopiedEvenWhenInvalid", "text/html; charset=utf-8", {"\xCF\xF0\xFF"}, {"\xCF\xF0\xFF"}},
        {"Utf8WithoutDash", "text/html; charset=utf8", {"\xFF"}, {"\xFF"}},
        {"Utf8InMixedCase", "text/html; charset=Utf-8", {"\xFF"}, {"\xFF"}},
        {"NoCharsetAndNoMetaTag", "text/html", {"\xCF\xF0", "\xF0\xD2"}, {"\xCF\xF0", "\xF0\xD2"}},
        {"MetaTagSetsTheCharsetForThisAndLaterInputs",
         "text/html",
         {"\xF0\xD2" + koi8MetaTag, "\xF0\xD2"},
         {CyrillicUtf8 + koi8MetaTag, CyrillicUtf8}},
        {"MetaTagNotSoughtWhenTheHeaderNamesACharset",
         "text/html; charset=windows-1251",
         {"\xCF\xF0<meta charset=koi8-r>"},
         {std::string(CyrillicUtf8) + "<meta charset=koi8-r>"}},
        {"MetaTagWithDoubleQuotesIsNotRecognised",
         "text/html",
         {"<meta charset=\"koi8-r\">\xF0\xD2"},
         {"<meta charset=\"koi8-r\">\xF0\xD2"}},
        {"UnquotedUtf8MetaTagCopies",
         "text/html",
         {"<meta charset=utf-8>\xFF", "\xF0\xD2"},
         {"<meta charset=utf-8>\xFF", "\xF0\xD2"}},
        {"CapitalsAndBlanksInTheMetaTag",
         "text/html",
         {"<META CHARSET = gb2312>\xD6\xD0\xCE\xC4"},
         {"<META CHARSET = gb2312>\xE4\xB8\xAD\xE6\x96\x87"}},
        // The quotes stay in the name, so it is no UTF-8 name and ICU converts, substituting the
        // invalid byte.
        {"SingleQuotedMetaCharsetIsConverted",
         "text/html",
         {"<meta charset='utf-8'>\xFF"},
         {"<meta charset='utf-8'>\xEF\xBF\xBD"}},
        {"TheFirstOfTwoMetaTagsWins",
         "text/html",
         {"<meta charset=koi8-r><meta charset=windows-1251>\xF0\xD2"},
         {std::string("<meta charset=koi8-r><meta charset=windows-1251>") + CyrillicUtf8}},
        {"AMetaTagSplitAcrossInputsIsNotFound",
         "text/html",
         {"<meta charset=", "koi8-r>\xF0\xD2"},
         {"<meta charset=", "koi8-r>\xF0\xD2"}},
        {"EmptyInputsStayEmpty", "text/html; charset=windows-1251", {"", "\xCF\xF0", ""}, {"", CyrillicUtf8, ""}},
        // The byte-order mark makes the first input little-endian; a converter kept from it would
        // read the second so too, where a fresh one reads it big-endian.
        {"EachInputIsConvertedAfresh",
         "text/html; charset=utf-16",
         {"\xFF\xFE\x1F\x04", "\x04\x1F"},
         {"\xD0\x9F", "\xD0\x9F"}},
        {"OneFinalZeroByteIsDropped",
         "text/html; charset=windows-1251",
         {std::string("\xCF\xF0\0", 3), std::string("\xCF\0\0", 3), std::string("\0\xCF", 2)},
         {CyrillicUtf8, std::string("\xD0\x9F\0", 3), std::string("\0\xD0\x9F", 3)}},
    };
}

class Utf8Conversion : public ::testing::TestWithParam<Conversion>
{
protected:
    // A member outlives the locals of the test body, so its closing counts run after the
    // transformer and factory there are released.
    TransformerHost m_host;
};

TEST_P(Utf8Conversion, GivesEachInputInUtf8)
{
    const Conversion& conversion = GetParam();
    ASSERT_EQ(conversion.inputs.size(), conversion.outputs.size());
    // Declared before the factory and the transformer, so it is destroyed after them; its
    // destructor expects that no reference is left.
    FakeHeader header{{"Content-Type", conversion.contentType}};
    const auto factory = m_host.Make(http_transformer::Utf8TransformerFactoryClassId);
    const Created created = CreateForResponse(*factory, "http://example.com/", header);
    ASSERT_EQ(created.result, oxa::result::Ok);

    // One transformer serves the whole row; making a new one per input would lose the charset that
    // an earlier meta tag set.
    for (std::size_t call = 0; call < conversion.inputs.size(); ++call) {
        // The output starts as "x", so a transformer that appended, or that left the output alone
        // on an empty input, would fail the comparison.
        const Transformed transformed = Transform(*created.transformer, BytesOf(conversion.inputs[call]), {'x'});
        EXPECT_EQ(transformed.result, oxa::result::Ok) << "call " << call;
        EXPECT_EQ(transformed.output, BytesOf(conversion.outputs[call])) << "call " << call;
    }
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Conversion, ::testing::ValuesIn(Conversions()),
                         [](const ::testing::TestParamInfo<Conversion>& test) { return test.param.name; });

class Utf8ConversionFailure : public ::testing::Test
{
protected:
    // The header dies when this returns and its destructor expects no references, so the
    // transformer handed out has to work without it.
    oxa::objptr_t<pipeline::ITransformer> ResponseTransformer(const char* contentType)
    {
        FakeHeader header{{"Content-Type", contentType}};
        m_factory = m_host.Make(http_transformer::Utf8TransformerFactoryClassId);
        Created created = CreateForResponse(*m_factory, "http://example.com/", header);
        EXPECT_EQ(created.result, oxa::result::Ok);
        return created.transformer;
    }

    TransformerHost m_host;
    // Declared after the host and therefore released before the host counts the remaining objects.
    oxa::objptr_t<oxa::IObject> m_factory;
};

// The factory accepts a charset that ICU does not know; the error comes with the first conversion.
// The output then still holds "before", neither cleared nor partly written.
TEST_F(Utf8ConversionFailure, AnUnknownCharsetFailsAndLeavesTheOutputAlone)
{
    const auto transformer = ResponseTransformer("text/html; charset=x-no-such-charset");
    const Transformed transformed = Transform(*transformer, BytesOf("\xCF\xF0"), BytesOf("before"));
    EXPECT_EQ(transformed.result, Failure);
    EXPECT_EQ(transformed.output, BytesOf("before"));

    const auto errors = m_host.TextsAt(oxa::trace_level::Error);
    // Has to stop the test on a mismatch, since the next check reads errors[0].
    ASSERT_EQ(errors.size(), 1U);
    // U_FILE_ACCESS_ERROR is what ICU reports when it finds no converter for a name. The number is
    // taken from ICU's header, and only this part of the record's text is compared.
    EXPECT_THAT(errors[0], HasSubstr("ConvertToUtf8: ucnv_convert(1) fails with error: " +
                                     std::to_string(U_FILE_ACCESS_ERROR) + "; input charset: x-no-such-charset"));
}

// The second input names koi8-r, which ICU can convert, so its failure shows that the first name
// is kept and no further tag is sought, even though no conversion with that name ever succeeded.
TEST_F(Utf8ConversionFailure, ACharsetFromAMetaTagStaysAfterItFails)
{
    const auto transformer = ResponseTransformer("text/html");
    EXPECT_EQ(Transform(*transformer, BytesOf("<meta charset=x-no-such-charset>")).result, Failure);
    EXPECT_EQ(Transform(*transformer, BytesOf("<meta charset=koi8-r>\xF0\xD2")).result, Failure)
        << "the first charset found stays";
}

TEST_F(Utf8ConversionFailure, RefusesAMissingInputOrOutput)
{
    const auto transformer = ResponseTransformer("text/html; charset=windows-1251");
    const oxa::bytes_t input = ToVector(BytesOf("\xCF\xF0"));
    oxa::bytes_t output;
    EXPECT_EQ(transformer->Transform(nullptr, nullptr, &output), Failure);
    EXPECT_EQ(transformer->Transform(nullptr, &input, nullptr), Failure);
    // The same null message as in the two calls above, now with both buffers present, so those
    // failures come from the missing buffer.
    EXPECT_EQ(transformer->Transform(nullptr, &input, &output), oxa::result::Ok) << "the message is not read";
    EXPECT_EQ(FromVector(output), BytesOf(CyrillicUtf8));
}

TEST(EveryTransformer, AnswersTheIdZeroAndITransformerAndNoOther)
{
    struct Made
    {
        const char* name;
        oxa::clsid_t classId;
        // Picks the factory interface that is queried: the response one if true, otherwise the
        // request one.
        bool response;
        const char* contentType;
    };
    const Made made[] = {
        {"Utf8Request", http_transformer::Utf8TransformerFactoryClassId, false, "text/html; charset=koi8-r"},
        {"Utf8Response", http_transformer::Utf8TransformerFactoryClassId, true, "text/html"},
        {"UrlEncoding", http_transformer::UrlEncodingTransformerFactoryClassId, false, ""},
        {"PersonalInfoRequest", http_transformer::Utf8PersonalInfoTransformerFactoryClassId, false,
         "text/plain; charset=koi8-r"},
        {"PersonalInfoResponse", http_transformer::Utf8PersonalInfoTransformerFactoryClassId, true, "text/html"},
    };
    TransformerHost host;
    for (const auto& [name, classId, response, contentType] : made) {
        const auto factory = host.Make(classId);
        FakeHeader header{{"Content-Type", contentType}};
        const Created created = response ? CreateForResponse(*factory, "http://example.com/", header)
                                         : CreateForRequest(*factory, "http://example.com/", header);
        ASSERT_EQ(created.result, oxa::result::Ok) << name;
        // Both ids have to give the very pointer the factory handed out, so callers can compare
        // identities.
        for (const oxa::iid_t iid : {oxa::iid_t{0}, pipeline::ITransformer::Iid}) {
            void* found = nullptr;
            ASSERT_EQ(created.transformer->QueryInterface(iid, &found), oxa::result::Ok) << name << ' ' << iid;
            EXPECT_EQ(found, created.transformer.Get()) << name << ' ' << iid;
            // Gives back the reference that the successful query added; without it the transformer
            // would outlive the test and the host's object count would not match.
            created.transformer->Release();
        }
        // A transformer does not answer for the factory that made it, and the id just past its own
        // checks that ids are matched exactly.
        for (const oxa::iid_t iid :
             {pipeline::IRequestTransformerFactory::Iid, pipeline::IResponseTransformerFactory::Iid,
              oxa::IObjectFactory::Iid, pipeline::ITransformer::Iid + 1}) {
            // Starts non-null, so the check for null below proves that a refused query clears the
            // pointer.
            void* found = &host;
            EXPECT_EQ(created.transformer->QueryInterface(iid, &found), oxa::result::NoInterface) << name << ' ' << iid;
            EXPECT_EQ(found, nullptr) << name;
        }
    }
}

TEST(Utf8Transformer, TheOutputIsMadeWithTheOutputsAllocator)
{
    TransformerHost host;
    FakeHeader header{{"Content-Type", "text/html; charset=windows-1251"}};
    const auto factory = host.Make(http_transformer::Utf8TransformerFactoryClassId);
    const Created created = CreateForResponse(*factory, "http://example.com/", header);
    ASSERT_EQ(created.result, oxa::result::Ok);

    const oxa::bytes_t input = ToVector(BytesOf("\xCF\xF0"));
    // Counted after the transformer and the input exist, so the difference below is the output's
    // memory alone.
    const std::size_t blocks = host.core.allocator.LiveBlocks();
    {
        oxa::bytes_t hostOutput{oxa::Allocator<unsigned char>(&host.core.allocator)};
        ASSERT_EQ(created.transformer->Transform(nullptr, &input, &hostOutput), oxa::result::Ok);
        EXPECT_EQ(FromVector(hostOutput), BytesOf(CyrillicUtf8));
        EXPECT_EQ(hostOutput.get_allocator().Service(), &host.core.allocator);
        // One block more means the result was stored through the allocator the caller gave the
        // output, and that no temporary block from it is left.
        EXPECT_EQ(host.core.allocator.LiveBlocks(), blocks + 1);
    }
    // The output has gone with its scope and its block with it.
    EXPECT_EQ(host.core.allocator.LiveBlocks(), blocks);
}

// One input of a form post and what the decoder makes of it.
struct Decoding
{
    const char* name;
    std::string input;
    std::string output;
};

void PrintTo(const Decoding& decoding, std::ostream* out)
{
    *out << decoding.name;
}

class UrlDecoding : public ::testing::TestWithParam<Decoding>
{
protected:
    TransformerHost m_host;
};

// The output starts with other text, so each row, the empty one included, also checks that old
// content is replaced.
TEST_P(UrlDecoding, DecodesAsTheTableSays)
{
    FakeHeader header{{"Content-Type", "application/x-www-form-urlencoded"}};
    const auto factory = m_host.Make(http_transformer::UrlEncodingTransformerFactoryClassId);
    const Created created = CreateForRequest(*factory, "http://example.com/", header);
    ASSERT_EQ(created.result, oxa::result::Ok);

    const Transformed transformed =
        Transform(*created.transformer, BytesOf(GetParam().input), BytesOf("previous output"));
    EXPECT_EQ(transformed.result, oxa::result::Ok);
    EXPECT_EQ(transformed.output, BytesOf(GetParam().output));
}

// An escape needs two hex digits, otherwise its percent sign stays and decoding goes on with the
// next byte: in "%%41" the first percent stays and "%41" becomes "A", giving "%A". Decoded bytes
// are not decoded again, so "%2B" gives "+" and not a blank.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlDecoding,
    ::testing::Values(Decoding{"PlusAndEscapesInEitherCase", "a+b%3D%3d", "a b=="},
                      Decoding{"NoHexDigits", "%zz", "%zz"}, Decoding{"OneDigitAtTheEnd", "%4", "%4"},
                      Decoding{"PercentAtTheEnd", "100%", "100%"}, Decoding{"PercentBeforeAnEscape", "%%41", "%A"},
                      Decoding{"ZeroByte", "%00", std::string(1, '\0')}, Decoding{"EscapedPlus", "%2B", "+"},
                      Decoding{"EscapeAtTheVeryEnd", "x%41", "xA"}, Decoding{"OneDigitThenNot", "%4g1", "%4g1"},
                      Decoding{"HighByte", "%C3%BC", "\xC3\xBC"}, Decoding{"Empty", "", ""},
                      Decoding{"OtherBytesStay", "\xFF\x01=&", "\xFF\x01=&"}),
    [](const ::testing::TestParamInfo<Decoding>& test) { return test.param.name; });

// The inputs split "%41" after the 4. Had the decoder kept the unfinished escape, the second
// output would begin with "A"; instead both halves come out as they went in. The header has no
// fields at all, and the factory still makes a transformer.
TEST(UrlEncodingTransformer, KeepsNothingBetweenInputs)
{
    TransformerHost host;
    FakeHeader header;
    const auto factory = host.Make(http_transformer::UrlEncodingTransformerFactoryClassId);
    const Created created = CreateForRequest(*factory, "http://example.com/", header);
    ASSERT_EQ(created.result, oxa::result::Ok);
    EXPECT_EQ(Transform(*created.transformer, BytesOf("a=%4")).output, BytesOf("a=%4"));
    EXPECT_EQ(Transform(*created.transformer, BytesOf("1+b")).output, BytesOf("1 b"));
}

} // namespace
