#include "internal/oxa/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using oxa::format::detail::FormatSpec;
using oxa::format::detail::WriteStringArgument;
using oxa::format::detail::WriteUnsignedArgument;

// The 16-bit text whose unit n is byte n of `bytes`.
std::u16string Widen(std::string_view bytes)
{
    std::u16string units;
    for (const char byte : bytes) {
        units.push_back(static_cast<unsigned char>(byte));
    }
    return units;
}

struct NumberCase
{
    std::uint32_t value;
    bool negative;
    std::uint32_t base;
    std::uint8_t alternate;
    std::uint32_t width;
    char32_t fill;
    std::int32_t alignment;
    std::string_view expected;
};

class UnsignedArguments : public testing::TestWithParam<NumberCase>
{};

// Every output flavour writes the same characters for the same format.
TEST_P(UnsignedArguments, WriteDigitsPrefixAndPaddingInEveryOutput)
{
    const auto& c = GetParam();
    const auto fill = static_cast<std::uint32_t>(c.fill);

    oxa::string8_t framework("<");
    const auto written = WriteUnsignedArgument(
        FormatSpec<oxa::string8_t>{&framework, c.width, c.base, -1, c.alignment, fill, c.alternate}, c.value,
        c.negative);
    // The writer appends to what the output holds.
    EXPECT_EQ(std::string_view(framework.data(), framework.size()).substr(0, 1), "<");
    EXPECT_EQ(std::string_view(framework.data(), framework.size()).substr(1), c.expected);
    EXPECT_EQ(written, c.expected.size());

    std::string standard;
    WriteUnsignedArgument(FormatSpec<std::string>{&standard, c.width, c.base, -1, c.alignment, fill, c.alternate},
                          c.value, c.negative);
    EXPECT_EQ(standard, c.expected);

    oxa::string16_t wide;
    WriteUnsignedArgument(FormatSpec<oxa::string16_t>{&wide, c.width, c.base, -1, c.alignment, fill, c.alternate},
                          std::uint64_t{c.value}, c.negative);
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), Widen(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnsignedArguments,
    testing::Values(NumberCase{255, false, 16, 1, 6, U'0', 1, "000xff"},
                    NumberCase{255, false, 16, 1, 6, U'0', 0, "0x00ff"},
                    NumberCase{255, false, 16, 1, 6, U'0', -1, "0xff00"}, NumberCase{0, false, 2, 0, 0, U' ', 1, "0"},
                    NumberCase{0, false, 8, 0, 0, U' ', 1, "0"}, NumberCase{0, false, 10, 0, 0, U' ', 1, "0"},
                    NumberCase{0, false, 16, 0, 0, U' ', 1, "0"}, NumberCase{0, false, 36, 0, 0, U' ', 1, "0"},
                    NumberCase{8, false, 8, 1, 0, U' ', 1, "010"}, NumberCase{10, false, 10, 1, 0, U' ', 1, "10"},
                    NumberCase{5, false, 2, 1, 0, U' ', 1, "101"}, NumberCase{35, false, 36, 0, 0, U' ', 1, "z"},
                    NumberCase{4294967295U, false, 10, 0, 0, U' ', 1, "4294967295"},
                    NumberCase{17, false, 10, 0, 4, U' ', 1, "  17"}, NumberCase{17, false, 10, 0, 1, U'*', 1, "17"},
                    NumberCase{5, true, 10, 0, 4, U'0', 0, "-005"}, NumberCase{255, true, 16, 1, 0, U' ', 1, "-ff"},
                    NumberCase{5, false, 10, 0, 3, U'\u00e9', -1, "5\xe9\xe9"}));

TEST(UnsignedArguments, WideOutputTakes64BitValues)
{
    oxa::string16_t wide;
    WriteUnsignedArgument(FormatSpec<oxa::string16_t>{&wide, 0, 16}, std::uint64_t{0xFFFFFFFFFFFFFFFF});
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), u"ffffffffffffffff");
}

TEST(Padding, FillWithoutAOneCharacterFormPadsNothing)
{
    oxa::string16_t wide;
    EXPECT_EQ(WriteUnsignedArgument(FormatSpec<oxa::string16_t>{&wide, 4, 10, -1, 1, 0x1F600}, std::uint64_t{7}), 1U);
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), u"7");

    oxa::string16_t wideBmp;
    WriteUnsignedArgument(FormatSpec<oxa::string16_t>{&wideBmp, 3, 10, -1, 1, 0x20AC}, std::uint64_t{7});
    EXPECT_EQ(std::u16string(wideBmp.begin(), wideBmp.end()), u"\u20ac\u20ac7");

    std::string narrow;
    EXPECT_EQ(WriteUnsignedArgument(FormatSpec<std::string>{&narrow, 4, 10, -1, 1, 0x20AC}, 7U), 1U);
    EXPECT_EQ(narrow, "7");

    oxa::string8_t zeros;
    WriteUnsignedArgument(FormatSpec<oxa::string8_t>{&zeros, 3, 10, -1, 1, 0}, 7U);
    EXPECT_EQ(std::string_view(zeros.data(), zeros.size()), std::string_view("\0\0"
                                                                             "7",
                                                                             3));
}

struct StringCase
{
    const char* text;
    std::int32_t precision;
    std::uint32_t width;
    std::int32_t alignment;
    std::string_view expected;
};

class StringArguments : public testing::TestWithParam<StringCase>
{};

TEST_P(StringArguments, CutByThePrecisionAndPadded)
{
    const auto& c = GetParam();
    oxa::string8_t framework;
    EXPECT_EQ(
        WriteStringArgument(FormatSpec<oxa::string8_t>{&framework, c.width, 10, c.precision, c.alignment, '.'}, c.text),
        c.expected.size());
    EXPECT_EQ(std::string_view(framework.data(), framework.size()), c.expected);

    std::string standard;
    WriteStringArgument(FormatSpec<std::string>{&standard, c.width, 10, c.precision, c.alignment, '.'}, c.text);
    EXPECT_EQ(standard, c.expected);

    // Into 16-bit output each byte becomes the unit of the same value.
    oxa::string16_t wide;
    WriteStringArgument(FormatSpec<oxa::string16_t>{&wide, c.width, 10, c.precision, c.alignment, '.'}, c.text);
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), Widen(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, StringArguments,
                         testing::Values(StringCase{"abcdef", 3, 0, 1, "abc"}, StringCase{"ab", 10, 0, 1, "ab"},
                                         StringCase{"abcdef", -1, 0, 1, "abcdef"}, StringCase{"abcdef", 0, 0, 1, ""},
                                         StringCase{nullptr, -1, 3, 1, "..."}, StringCase{"ab", -1, 4, 1, "..ab"},
                                         StringCase{"ab", -1, 4, 0, "..ab"}, StringCase{"ab", -1, 4, -1, "ab.."},
                                         StringCase{"caf\xe9", 4, 6, -1, "caf\xe9.."}));

TEST(StringArguments, WideTextIntoWideOutput)
{
    oxa::string16_t wide(u">");
    WriteStringArgument(FormatSpec<oxa::string16_t>{&wide, 5, 10, 3, -1, U'\u00b7'}, u"\u20acbcd");
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), u">\u20acbc\u00b7\u00b7");
}

TEST(FormatWriter, EachSpecHoldsForOneArgument)
{
    oxa::string8_t out("RequestFilter: ");
    wz::helpers::format::FormatWriter writer(out);
    writer << 17U << " at ";
    writer.Next().width = 2;
    writer.Next().fill = '0';
    writer << 7U << ":";
    writer.Next().width = 2;
    writer.Next().fill = '0';
    writer << 5U << " " << 3U;
    EXPECT_EQ(std::string_view(out.data(), out.size()), "RequestFilter: 17 at 07:05 3");

    std::string standard;
    wz::helpers::format::FormatWriter standardWriter(standard);
    standardWriter.Next().width = 4;
    standardWriter << "ab" << 1U;
    EXPECT_EQ(standard, "  ab1");
}

} // namespace
