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
    ::testing::Values(
        CodeText{0x00000000, u"No error"}, CodeText{0x00000001, u"False"},
        CodeText{0x80000001, u"Interface not supported"}, CodeText{0x80000040, u"Unexpected"},
        CodeText{0x80000041, u"Out of memory"}, CodeText{0x80000042, u"Not supported"},
        CodeText{0x80000043, u"Not implemented"}, CodeText{0x80000044, u"Buffer too small"},
        CodeText{0x80000045, u"Access denied"}, CodeText{0x80000046, u"Invalid argument"},
        CodeText{0x8000004A, u"Not matched"}, CodeText{0x8000004B, u"Unspecified error"},
        CodeText{0x8000004C, u"Not found"}, CodeText{0x8000004D, u"Found"}, CodeText{0x8000004F, u"Locked"},
        CodeText{0x80000050, u"Not locked"}, CodeText{0x80000051, u"Operation cancelled"},
        CodeText{0x80000057, u"Method not found"}, CodeText{0x80000058, u"Stack is empty"},
        CodeText{0x80000059, u"Media error"}, CodeText{0x8000005A, u"Invalid signature"},
        CodeText{0x8000005B, u"Invalid version"}, CodeText{0x8000005C, u"Invalid size"},
        CodeText{0x8000005D, u"Invalid type"}, CodeText{0x8000005E, u"Invalid index"},
        CodeText{0x80000062, u"Out of space"}, CodeText{0x80000063, u"Not ready"}, CodeText{0x80000064, u"Less than"},
        CodeText{0x80000065, u"More than"}, CodeText{0x80000066, u"Prohibited"}, CodeText{0x80000067, u"Already done"},
        CodeText{0x80000068, u"Need reboot"}, CodeText{0x80000069, u"Bases corrupted"},
        CodeText{0x8000006A, u"Invalid state"}, CodeText{0x8000006B, u"Not initialized"},
        CodeText{0x8000006C, u"Insufficient resources"}, CodeText{0x80000071, u"Invalid result"},
        CodeText{0x80000072, u"Unknown exception"}, CodeText{0x80000076, u"Meta information not found"},
        CodeText{0x80000180, u"Property not found"}, CodeText{0x80000221, u"Operation timeout"},
        // No text of their own: the contract codes, gaps, other positive values.
        CodeText{0x80000073, u"Unknown result code"}, CodeText{0x80000074, u"Unknown result code"},
        CodeText{0x80000075, u"Unknown result code"}, CodeText{0x80000052, u"Unknown result code"},
        CodeText{0x00000002, u"Unknown result code"},
        // A wrapped Windows error is a general code.
        CodeText{0x80070005, u"Unknown result code"},
        // The platform table.
        CodeText{0x80010100, u"Unspecified platform error"}, CodeText{0x80010101, u"Invalid handle"},
        CodeText{0x80010102, u"File not found"}, CodeText{0x80010103, u"Path not found"},
        CodeText{0x80010104, u"Sharing violation"}, CodeText{0x80010105, u"Already exists"},
        CodeText{0x80010106, u"Wait abandoned"}, CodeText{0x80010107, u"Symbol not found"},
        CodeText{0x80010108, u"Sxs is incorrect"}, CodeText{0x80010109, u"Invalid path name"},
        CodeText{0x80010110, u"Cannot open an anonymous level security token"},
        CodeText{0x80010111, u"Password is invalid"}, CodeText{0x80010112, u"Module not found"},
        CodeText{0x80010113, u"System image bad signature"},
        // The gap of the platform table and what follows it.
        CodeText{0x8001010A, u"Unknown platform result code"}, CodeText{0x8001010F, u"Unknown platform result code"},
        CodeText{0x80010114, u"Unknown platform result code"},
        // The family test ignores the sign: positive 0x0001xxxx values are platform codes.
        CodeText{0x00010005, u"Unknown platform result code"}, CodeText{0x00010100, u"Unknown platform result code"},
        CodeText{0x80020100, u"Unknown result code"}));

} // namespace
