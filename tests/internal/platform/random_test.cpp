#include "internal/platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

namespace {

using oxa::platform::FillRandomBytes;

// 256 random bits twice over: equal only by a chance nobody meets.
TEST(FillRandomBytes, FillsEachRequestAnew)
{
    std::array<std::uint8_t, 32> first{};
    std::array<std::uint8_t, 32> second{};

    ASSERT_EQ(FillRandomBytes(first), oxa::result::Ok);
    ASSERT_EQ(FillRandomBytes(second), oxa::result::Ok);

    EXPECT_NE(first, second);
    EXPECT_NE(first, (std::array<std::uint8_t, 32>{}));
}

TEST(FillRandomBytes, AnEmptyRequestSucceeds)
{
    EXPECT_EQ(FillRandomBytes(std::span<std::uint8_t>{}), oxa::result::Ok);
}

} // namespace
