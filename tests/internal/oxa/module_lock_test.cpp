#include "internal/oxa/module_lock.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using oxa::detail::ModuleObjectCount;
using oxa::detail::ObjectModuleAutoLock;

TEST(ModuleObjectCount, CountsEveryObjectWhileItLives)
{
    const auto before = ModuleObjectCount();
    {
        std::optional<ObjectModuleAutoLock> first{std::in_place};
        const ObjectModuleAutoLock second;
        EXPECT_EQ(ModuleObjectCount(), before + 2);
        first.reset();
        EXPECT_EQ(ModuleObjectCount(), before + 1);
    }
    EXPECT_EQ(ModuleObjectCount(), before);
}

} // namespace
