/*
 * Fixes the behaviour of the UTF-8 and UTF-16 conversions, which differ in how strict they are and
 * in how they fail. Tables of texts drive the encoders, the lenient decoders and the replacing
 * decoder; single tests cover the code point helpers and the range functions beneath them. The
 * range functions answer a result code, the functions in text throw a framework exception, and the
 * Cast forms throw standard ones. Bytes, Units and AsStd move test data in and out of the
 * framework's strings, keeping embedded zeros.
 */
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

namespace text = wz::helpers::text;

// The length comes from the view. A view made from a plain literal ends at its first zero, so
// cases with an embedded zero pass the length 3 themselves.
oxa::string8_t Bytes(std::string_view bytes)
{
    return oxa::string8_t(bytes);
}

oxa::string16_t Units(std::u16string_view units)
{
    return oxa::string16_t(units);
}

// Copies from begin to end, not up to a terminator, so characters after an embedded zero are
// compared too.
std::string AsStd(const oxa::string8_t& value)
{
    return {value.begin(), value.end()};
}

std::u16string AsStd(const oxa::string16_t& value)
{
    return {value.begin(), value.end()};
}

// An allocator service with no memory at all.
class ExhaustedAllocator final : public oxa::IAllocator
{
public:
    // Nothing is counted: the object lives on the test's stack and no Release may destroy it.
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
    void* Alloc(std::uint32_t) noexcept override
    {
        // Null is how the service reports that it has no memory; it does not throw.
        return nullptr;
    }
    void Reserved4() noexcept override
    {}
    // Nothing to give back, as Alloc never hands out a block.
    void Free(void*) noexcept override
    {}
};

struct EncodeCase
{
    std::u16string_view input;
    std::string_view joined;   // ToUtf8: pairs as one sequence
    std::string_view unitWise; // Utf16ToUtf8: each unit on its own
};

class Utf16ToUtf8Conversions : public testing::TestWithParam<EncodeCase>
{};

// The families differ only for a surrogate pair. For D83D DE00, ToUtf8 and CastToUtf8 first join
// the units to U+1F600 and write F0 9F 98 80, while Utf16ToUtf8 writes ED A0 BD for the first unit
// and ED B8 80 for the second.
TEST_P(Utf16ToUtf8Conversions, EncodeAsTheirFamilySays)
{
    const auto& [input, joined, unitWise] = GetParam();
    EXPECT_EQ(AsStd(text::ToUtf8(Units(input))), joined);
    EXPECT_EQ(AsStd(text::CastToUtf8(Units(input))), joined);
    EXPECT_EQ(AsStd(text::Utf16ToUtf8(Units(input))), unitWise);
}

// The cases sit on the edges where the length changes: 7F is the last value of one byte, 80 to 7FF
// take two, 800 to FFFF take three. Surrogates are written with \x because a universal character
// name may not denote one.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16ToUtf8Conversions,
    testing::Values(EncodeCase{u"", "", ""}, EncodeCase{u"a\u007f", "a\x7f", "a\x7f"},
                    EncodeCase{u"\u0080\u07ff", "\xc2\x80\xdf\xbf", "\xc2\x80\xdf\xbf"},
                    EncodeCase{u"\u0800\uffff", "\xe0\xa0\x80\xef\xbf\xbf", "\xe0\xa0\x80\xef\xbf\xbf"},
                    EncodeCase{u"\xd83d\xde00", "\xf0\x9f\x98\x80", "\xed\xa0\xbd\xed\xb8\x80"},
                    EncodeCase{u"\xdbff\xdfff", "\xf4\x8f\xbf\xbf", "\xed\xaf\xbf\xed\xbf\xbf"},
                    // Unpaired surrogates are written as their own values.
                    EncodeCase{u"\xd800", "\xed\xa0\x80", "\xed\xa0\x80"},
                    EncodeCase{u"\xdc00\xd800", "\xed\xb0\x80\xed\xa0\x80", "\xed\xb0\x80\xed\xa0\x80"},
                    EncodeCase{u"\xd800x", "\xed\xa0\x80x", "\xed\xa0\x80x"},
                    EncodeCase{std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3),
                               std::string_view("a\0b", 3)}));

struct DecodeCase
{
    std::string_view input;
    std::u16string_view expected;
};

class Utf8ToUtf16Conversions : public testing::TestWithParam<DecodeCase>
{};

// Utf8ToUtf16 and ConvertUtf8ToUtf16 decode as ToUtf16 does: characters above U+FFFF become pairs.
TEST_P(Utf8ToUtf16Conversions, DecodeWithSurrogatePairs)
{
    const auto& [input, expected] = GetParam();
    EXPECT_EQ(AsStd(text::ToUtf16(Bytes(input))), expected);
    EXPECT_EQ(AsStd(text::Utf8ToUtf16(Bytes(input))), expected);
    EXPECT_EQ(AsStd(text::CastToUtf16(Bytes(input))), expected);
}

// The lenient decoder just gathers payload bits. C0 AF gives 0 << 6 | 2F, a slash, and C3 41 gives
// 3 << 6 | 01 = C1 although 41 is no continuation byte. ED A0 BD ED B8 80 decodes to two units
// that form a pair again, so what Utf16ToUtf8 writes for a pair can be read back.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16Conversions,
    testing::Values(DecodeCase{"", u""}, DecodeCase{"abc", u"abc"}, DecodeCase{"\xc3\xa9", u"\u00e9"},
                    DecodeCase{"\xe2\x82\xac", u"\u20ac"}, DecodeCase{"\xf0\x9f\x98\x80", u"\xd83d\xde00"},
                    DecodeCase{"\xf0\x90\x80\xaf", u"\xd800\xdc2f"}, DecodeCase{"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},
                    // Stored data holds these: surrogates, overlong forms and stray continuation bytes decode.
                    DecodeCase{"\xed\xa0\xbd\xed\xb8\x80", u"\xd83d\xde00"}, DecodeCase{"\xc0\xaf", u"/"},
                    DecodeCase{"\xe0\x80\xaf", u"/"}, DecodeCase{"\xc3\x41", u"\u00c1"},
                    DecodeCase{std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)}));

class InvalidUtf8 : public testing::TestWithParam<std::string_view>
{};

// What even the lenient decoder refuses: a continuation byte in first place, a sequence cut by the
// end, a lead byte of F8 or more, and a value above 10FFFF. F4 90 80 80 would be 110000, the first
// value too large.
TEST_P(InvalidUtf8, FailsWithInvalidArgument)
{
    const auto input = Bytes(GetParam());
    oxa::string16_t out;
    EXPECT_EQ(wz::helpers::ConvertUtf8ToUtf16(input.begin(), input.end(), out), oxa::result::InvalidArgument);
    for (const auto convert : {&text::ToUtf16, &text::Utf8ToUtf16}) {
        try {
            convert(input);
            // Not FAIL, which would leave the test before the second function is tried.
            ADD_FAILURE() << "converted";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::InvalidArgument);
            // The exception names the source file that made the check, so moving the check
            // elsewhere changes this expectation.
            EXPECT_STREQ(failure.File(), "internal/oxa/convert_utf.cpp");
        }
    }
    EXPECT_THROW(text::CastToUtf16(input), std::bad_cast);
}

INSTANTIATE_TEST_SUITE_P(Texts, InvalidUtf8,
                         testing::Values("\x80", "a\xbf", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xf8\x80\x80\x80\x80",
                                         "\xff", "\xf4\x90\x80\x80", "\xf7\xbf\xbf\xbf"));

struct ReplacingCase
{
    const char* name;
    std::string_view bytes;
    std::u16string_view units;
};

class Utf8ToUtf16Replacing : public ::testing::TestWithParam<ReplacingCase>
{};

// This decoder is strict where the others are lenient, and it resumes at the very next byte after
// a bad one. In C3 2F only the lead is replaced and the slash survives, and E2 82 at the end gives
// two replacements, not one for the cut sequence.
TEST_P(Utf8ToUtf16Replacing, PutsUFFFDForEachByteThatStartsNoWellFormedSequence)
{
    const auto& [name, bytes, units] = GetParam();
    EXPECT_EQ(AsStd(text::ToUtf16Replacing(Bytes(bytes))), units) << name;
}

// The stray continuation case is split into two literals because a hex escape takes every hex
// digit that follows: "\x80b" would be read as a single escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16Replacing,
    ::testing::Values(ReplacingCase{"well formed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
                      ReplacingCase{"stray continuation",
                                    "a\x80"
                                    "b",
                                    u"a\uFFFDb"},
                      ReplacingCase{"lead without its continuation", "\xC3/x", u"\uFFFD/x"},
                      ReplacingCase{"cut by the end", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
                      ReplacingCase{"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      ReplacingCase{"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                      ReplacingCase{"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      ReplacingCase{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      ReplacingCase{"windows-1251", "\xCF\xF0", u"\uFFFD\uFFFD"}, ReplacingCase{"empty", "", u""}),
    [](const ::testing::TestParamInfo<ReplacingCase>& testInfo) {
        // GoogleTest allows only letters, digits and underscores in these names and needs them to
        // be distinct, so each new case must still differ after the replacement. Capitals are
        // replaced as well: "above U+10FFFF" becomes above___10____.
        std::string name(testInfo.param.name);
        for (char& character : name) {
            character =
                (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') ? character : '_';
        }
        return name;
    });

// The encoders answer how many units they wrote, and 0 for a value above 10FFFF. A lone surrogate
// such as DFFF is not refused but written as one unit.
TEST(CodePoints, EncodeWithinUnicodeOnly)
{
    char bytes[4] = {};
    char16_t units[2] = {};
    EXPECT_EQ(wz::helpers::EncodeUtf8CodePoint(0x10FFFF, bytes), 4U);
    EXPECT_EQ(wz::helpers::EncodeUtf8CodePoint(0x110000, bytes), 0U);
    EXPECT_EQ(wz::helpers::EncodeUtf16CodePoint(0x10000, units), 2U);
    EXPECT_EQ(std::u16string_view(units, 2), u"\xd800\xdc00");
    EXPECT_EQ(wz::helpers::EncodeUtf16CodePoint(0xDFFF, units), 1U);
    EXPECT_EQ(units[0], 0xDFFF);
    EXPECT_EQ(wz::helpers::EncodeUtf16CodePoint(0x110000, units), 0U);
}

TEST(CodePoints, DecodeNeedsTheWholeSequenceBeforeTheEnd)
{
    const char sequence[] = "\xe2\x82\xac";
    // The payload bits are 2, 02 and 2C: 2 << 12 | 2 << 6 | 2C = 20AC. With the end one byte
    // earlier the length is 0, which is how the decoder reports failure.
    const auto whole = wz::helpers::DecodeUtf8CodePoint(sequence, sequence + 3);
    EXPECT_EQ(whole.value, 0x20ACU);
    EXPECT_EQ(whole.length, 3U);
    EXPECT_EQ(wz::helpers::DecodeUtf8CodePoint(sequence, sequence + 2).length, 0U);
}

TEST(Conversions, ReplaceTheOutputsText)
{
    const std::u16string_view units = u"\u00e9";
    // Starts longer than the result, so text that was appended to or only partly overwritten would
    // show.
    auto out = Bytes("old text that is longer");
    EXPECT_EQ(wz::helpers::ConvertUtf16ToUtf8(units.data(), units.data() + units.size(), out), oxa::result::Ok);
    EXPECT_EQ(AsStd(out), "\xc3\xa9");
    // After shrinking, the terminator must sit directly behind the new text and not where the old
    // text ended.
    EXPECT_EQ(out.c_str()[out.size()], '\0');

    const std::string_view bytes = "xyz";
    EXPECT_EQ(wz::helpers::ConvertUtf8ToUtf8(bytes.data(), bytes.data() + bytes.size(), out), oxa::result::Ok);
    EXPECT_EQ(AsStd(out), "xyz");
}

TEST(Conversions, APairCutByTheEndOfTheRangeIsNotJoined)
{
    const char16_t pair[] = {0xD83D, 0xDE00};
    oxa::string8_t out;
    // The range ends between the two units while DE00 still lies behind it in memory. A converter
    // that looked past the end would answer F0 9F 98 80.
    EXPECT_EQ(wz::helpers::ConvertUtf16ToUtf8(pair, pair + 1, out), oxa::result::Ok);
    EXPECT_EQ(AsStd(out), "\xed\xa0\xbd");
}

// FF 80 is not valid UTF-8, which shows that eight-bit input is neither checked nor changed. A
// null pointer counts as empty text.
TEST(Conversions, EightBitTextIsCopiedAsItIs)
{
    EXPECT_EQ(AsStd(text::ToUtf8(Bytes("\xff\x80"))), "\xff\x80");
    EXPECT_EQ(AsStd(text::ToUtf8("caf\xc3\xa9")), "caf\xc3\xa9");
    EXPECT_TRUE(text::ToUtf8(static_cast<const char*>(nullptr)).empty());
}

TEST(Conversions, AnOutputThatCannotGrowAnswersOutOfMemory)
{
    // Declared before the strings that use it, so it outlives them.
    ExhaustedAllocator allocator;
    const oxa::Allocator<char> noMemory8(&allocator);
    const oxa::Allocator<char16_t> noMemory16(&allocator);
    oxa::string8_t out8(nullptr, noMemory8);
    oxa::string16_t out16(nullptr, noMemory16);
    // Both texts must be too long for the room inside a string object. A shorter one would never
    // ask the allocator, and the conversion would succeed.
    const std::u16string_view units = u"more than seven units";
    const std::string_view bytes = "more than fifteen bytes";

    EXPECT_EQ(wz::helpers::ConvertUtf16ToUtf8(units.data(), units.data() + units.size(), out8),
              oxa::result::OutOfMemory);
    EXPECT_EQ(oxa::text::ConvertUtf16ToUtf8(units.data(), units.data() + units.size(), out8), oxa::result::OutOfMemory);
    EXPECT_EQ(wz::helpers::ConvertUtf8ToUtf16(bytes.data(), bytes.data() + bytes.size(), out16),
              oxa::result::OutOfMemory);
    EXPECT_EQ(wz::helpers::ConvertUtf8ToUtf8(bytes.data(), bytes.data() + bytes.size(), out8),
              oxa::result::OutOfMemory);
}

TEST(Conversions, CastFailuresAreStandardExceptions)
{
    EXPECT_THROW(wz::helpers::detail::ThrowIfCastFailed(oxa::result::OutOfMemory), std::bad_alloc);
    EXPECT_THROW(wz::helpers::detail::ThrowIfCastFailed(oxa::result::InvalidArgument), std::bad_cast);
    // False is a success code other than Ok, so the check has to test for failure and not for
    // inequality with Ok.
    EXPECT_NO_THROW(wz::helpers::detail::ThrowIfCastFailed(oxa::result::False));
}

} // namespace
