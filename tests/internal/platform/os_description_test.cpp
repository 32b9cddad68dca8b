#include "internal/platform/os_description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace {

using oxa::platform::NtVersion;
using oxa::platform::OsDescriptionOverride;
using oxa::platform::QueryNtVersion;

TEST(OsDescription, ThisSystemAnswersButIsNoNtSystem)
{
    NtVersion version;
    EXPECT_EQ(QueryNtVersion(version), oxa::result::Ok);
    EXPECT_NE(version.platformId, oxa::platform::NtPlatform);
    EXPECT_EQ(oxa::platform::SystemMetric(89), 0);
#if defined(__x86_64__)
    EXPECT_EQ(oxa::platform::NativeProcessorArchitecture(), 9);
#endif
}

// Windows 7, NT 6.1, is the oldest system that the module serves.
TEST(OsDescription, ThisSystemIsAWorkstationOfNt61OrLater)
{
    NtVersion version;
    ASSERT_EQ(QueryNtVersion(version), oxa::result::Ok);
    EXPECT_EQ(version.platformId, oxa::platform::NtPlatform);
    EXPECT_GE(std::pair(version.major, version.minor), std::pair(6U, 1U));
    EXPECT_GT(version.build, 0U);
    EXPECT_EQ(version.productType, 1U);
    // x86, or x64 for a 32-bit process on a 64-bit system.
    EXPECT_THAT(oxa::platform::NativeProcessorArchitecture(), ::testing::AnyOf(0, 9));
    // SM_CXSCREEN, which every desktop has; SM_SERVERR2, which no workstation has.
    EXPECT_GT(oxa::platform::SystemMetric(0), 0);
    EXPECT_EQ(oxa::platform::SystemMetric(89), 0);
}

TEST(OsDescription, AReplacedVersionIsAskedOnceAndHoldsWhileItLasts)
{
    constexpr auto Failure = static_cast<oxa::result_t>(0x8000004BU);
    NtVersion system;
    ASSERT_EQ(QueryNtVersion(system), oxa::result::Ok);
    std::atomic<int> queries = 0;
    {
        const OsDescriptionOverride replaced(
            [&](NtVersion& version) {
                ++queries;
                version.major = 10;
                return Failure;
            },
            [] { return std::uint16_t{6}; }, [](std::int32_t index) { return index + 1; });
        for (int attempt = 0; attempt < 3; ++attempt) {
            NtVersion version;
            EXPECT_EQ(QueryNtVersion(version), Failure);
            EXPECT_EQ(version.major, 10U);
        }
        EXPECT_EQ(oxa::platform::NativeProcessorArchitecture(), 6);
        EXPECT_EQ(oxa::platform::SystemMetric(86), 87);
    }
    EXPECT_EQ(queries, 1);
    NtVersion version;
    EXPECT_EQ(QueryNtVersion(version), oxa::result::Ok);
    EXPECT_EQ(version.platformId, system.platformId);
    EXPECT_EQ(version.major, system.major);
}

} // namespace
