#include "internal/platform/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using oxa::platform::CreateGuid;
using oxa::platform::Guid;
using oxa::platform::GuidOverride;

Guid NewGuid()
{
    Guid guid{};
    EXPECT_EQ(CreateGuid(guid), oxa::result::Ok);
    return guid;
}

TEST(CreateGuid, MakesDifferentRandomGuidsOfVersion4)
{
    std::set<Guid> seen;
    for (int index = 0; index < 64; ++index) {
        const Guid guid = NewGuid();
        // The system's layout keeps the third group little-endian: its high byte is byte 7.
        EXPECT_EQ(guid[7] & 0xF0, 0x40);
        EXPECT_EQ(guid[8] & 0xC0, 0x80);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 64U);
}

TEST(CreateGuid, AnswersTheOverrideWhileItLasts)
{
    const Guid fixed{1, 2, 3};
    {
        const GuidOverride replaced([&] { return fixed; });
        EXPECT_EQ(NewGuid(), fixed);
        EXPECT_EQ(NewGuid(), fixed);
    }
    EXPECT_NE(NewGuid(), fixed);
}

} // namespace
