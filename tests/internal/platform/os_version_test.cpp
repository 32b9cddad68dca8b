#include "internal/platform/os_version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oxa::platform::GetOsVersion;
using oxa::platform::OsVersion;
using oxa::platform::OsVersionOverride;

TEST(OsVersion, DescribesTheRunningSystemAndAgreesWithItsNumbers)
{
    const auto version = GetOsVersion();
    ASSERT_FALSE(version.description.empty());
    const auto release = version.description.substr(version.description.find(' ') + 1);
    const auto numbers = std::to_string(version.major) + "." + std::to_string(version.minor);
    EXPECT_EQ(release.substr(0, numbers.size()), numbers) << version.description;
    EXPECT_GT(version.major, 0U) << version.description;
}

TEST(OsVersionOverride, ReplacesTheAnswerUntilDestroyed)
{
    const auto real = GetOsVersion();
    {
        const OsVersionOverride replaced([] { return OsVersion{10, 0, 19045, "Test system 10.0"}; });
        const auto version = GetOsVersion();
        EXPECT_EQ(version.major, 10U);
        EXPECT_EQ(version.minor, 0U);
        EXPECT_EQ(version.build, 19045U);
        EXPECT_EQ(version.description, "Test system 10.0");
    }
    EXPECT_EQ(GetOsVersion().description, real.description);
}

} // namespace
