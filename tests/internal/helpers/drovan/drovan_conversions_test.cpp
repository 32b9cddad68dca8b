#include "internal/helpers/drovan/drovan_conversions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using wz::helpers::drovan::ToDrovanDateTime;
using wz::helpers::drovan::ToGuid;
using wz::helpers::drovan::ToUnixTime;

struct TimeCase
{
    std::string name;
    std::uint64_t fileTime;
    std::uint64_t dateTime;
    std::uint32_t unixTime;

    friend void PrintTo(const TimeCase& time, std::ostream* out)
    {
        *out << time.name;
    }
};

class TimeConversion : public ::testing::TestWithParam<TimeCase>
{};

TEST_P(TimeConversion, GivesWholeSeconds)
{
    const TimeCase& time = GetParam();
    const oxa::FileTime fileTime = oxa::FileTime::FromTicks(time.fileTime);
    EXPECT_EQ(ToDrovanDateTime(fileTime), time.dateTime);
    EXPECT_EQ(ToUnixTime(fileTime), time.unixTime);
}

INSTANTIATE_TEST_SUITE_P(
    DrovanConversions, TimeConversion,
    ::testing::Values(TimeCase{"NewYear2020", 132223104000000000, 6371343360000000000, 1577836800},
                      // 2020-01-01 00:00:00.9999999 counts as the second before it was over.
                      TimeCase{"FractionIsDropped", 132223104009999999, 6371343360000000000, 1577836800},
                      TimeCase{"UnixEpoch", 116444736000000000, 6213559680000000000, 0},
                      // 2106-02-07 06:28:16, 2^32 seconds after 1970: the Unix time keeps its low 32 bits.
                      TimeCase{"UnixTimeKeepsLowBits", 159394408960000000, 6643056409600000000, 0},
                      // The arithmetic is unsigned: a tick before 1970 wraps around.
                      TimeCase{"BeforeUnixEpochWraps", 116444735999999999, 6213559679904483840, 2133437386}),
    [](const auto& test) { return test.param.name; });

struct GuidCase
{
    std::string name;
    oxa::uuid_t bytes;
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    // The GUID's bytes as it is stored, little-endian.
    std::array<std::uint8_t, 16> stored;

    friend void PrintTo(const GuidCase& guid, std::ostream* out)
    {
        *out << guid.name;
    }
};

class GuidConversion : public ::testing::TestWithParam<GuidCase>
{};

TEST_P(GuidConversion, ReadsNetworkOrder)
{
    const GuidCase& guidCase = GetParam();
    const ::drovan::Guid guid = ToGuid(guidCase.bytes);
    EXPECT_EQ(guid.data1, guidCase.data1);
    EXPECT_EQ(guid.data2, guidCase.data2);
    EXPECT_EQ(guid.data3, guidCase.data3);
    std::array<std::uint8_t, 16> stored{};
    std::memcpy(stored.data(), &guid, stored.size());
    EXPECT_EQ(stored, guidCase.stored);
}

INSTANTIATE_TEST_SUITE_P(
    DrovanConversions, GuidConversion,
    ::testing::Values(
        GuidCase{"Ascending",
                 {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF},
                 0x00112233,
                 0x4455,
                 0x6677,
                 {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        GuidCase{"HighBitsStayUnsigned",
                 {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0xF6, 0xF5, 0xF4, 0xF3, 0xF2, 0xF1, 0xF0},
                 0xFFFEFDFC,
                 0xFBFA,
                 0xF9F8,
                 {0xFC, 0xFD, 0xFE, 0xFF, 0xFA, 0xFB, 0xF8, 0xF9, 0xF7, 0xF6, 0xF5, 0xF4, 0xF3, 0xF2, 0xF1, 0xF0}},
        GuidCase{"Zero", {}, 0, 0, 0, {}}),
    [](const auto& test) { return test.param.name; });

} // namespace
