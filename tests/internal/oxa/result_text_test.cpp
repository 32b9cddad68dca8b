#include "internal/oxa/result_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct CodeText
{
    std::uint32_t code;
    std::u16string text;
};

class ResultCodeTextTest : public ::testing::TestWithParam<CodeText>
{};

TEST_P(ResultCodeTextTest, ComesFromTheTableOfTheCodesFamily)
{
    const auto& [code, text] = GetParam();
    const oxa::string16_t found = oxa::ResultCodeText(static_cast<oxa::result_t>(code));
    EXPECT_EQ(std::u16string(found.view()), text) << std::hex << code;
    EXPECT_EQ(found.get_allocator().Service(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ResultCodeTextTest,
    ::testing::Values(CodeText{0x00000000, u"No error"}, CodeText{0x00000001, u"False"},
                      CodeText{0x80000001, u"Interface not supported"}, CodeText{0x80000043, u"Not implemented"},
                      CodeText{0x80000076, u"Meta information not found"}, CodeText{0x80000180, u"Property not found"},
                      CodeText{0x80000221, u"Operation timeout"},
                      // No text of their own: the contract codes, gaps, other positive values.
                      CodeText{0x80000073, u"Unknown result code"}, CodeText{0x80000052, u"Unknown result code"},
                      CodeText{0x00000002, u"Unknown result code"},
                      // A wrapped Windows error is a general code.
                      CodeText{0x80070005, u"Unknown result code"}, CodeText{0x80010100, u"Unspecified platform error"},
                      CodeText{0x80010108, u"Sxs is incorrect"}, CodeText{0x80010113, u"System image bad signature"},
                      CodeText{0x8001010A, u"Unknown platform result code"},
                      CodeText{0x80010114, u"Unknown platform result code"},
                      // The family test ignores the sign: positive 0x0001xxxx values are platform codes.
                      CodeText{0x00010005, u"Unknown platform result code"},
                      CodeText{0x00010100, u"Unknown platform result code"},
                      CodeText{0x80020100, u"Unknown result code"}));

struct ErrorMapping
{
    std::uint32_t error;
    std::uint32_t code;
};

class ResultCodeFromWin32ErrorTest : public ::testing::TestWithParam<ErrorMapping>
{};

TEST_P(ResultCodeFromWin32ErrorTest, MapsErrorNumbersAndHresults)
{
    const auto& [error, code] = GetParam();
    EXPECT_EQ(static_cast<std::uint32_t>(oxa::ResultCodeFromWin32Error(error)), code) << std::hex << error;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ResultCodeFromWin32ErrorTest,
    ::testing::Values(ErrorMapping{0, 0}, ErrorMapping{2, 0x80010102}, ErrorMapping{50, 0x80000042},
                      ErrorMapping{267, 0x80010103}, ErrorMapping{1460, 0x80000221}, ErrorMapping{14001, 0x80010108},
                      // Numbers without an entry are wrapped.
                      ErrorMapping{500, 0x800701F4}, ErrorMapping{0xFFFF, 0x8007FFFF},
                      // A success HRESULT.
                      ErrorMapping{0x00010000, 0}, ErrorMapping{0x00020000, 0}, ErrorMapping{0x7FFFFFFF, 0},
                      // A failure HRESULT of the Windows facility is its error number mapped again.
                      ErrorMapping{0x80070002, 0x80010102}, ErrorMapping{0x80070005, 0x80000045},
                      ErrorMapping{0x80070000, 0}, ErrorMapping{0x800701F4, 0x800701F4},
                      ErrorMapping{0xC0070005, 0x80000045},
                      // Any other failure HRESULT.
                      ErrorMapping{0x80004005, 0x80010100}, ErrorMapping{0x81070005, 0x80010100},
                      ErrorMapping{0x80170005, 0x80010100}, ErrorMapping{0xFFFFFFFF, 0x80010100}));

} // namespace
