#include "internal/helpers/text/string_helpers.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(DropFirstChar, KeepsAllButTheFirstCharacter)
{
    struct Case
    {
        std::string_view text;
        std::string_view rest;
    };
    const Case cases[] = {{"/path", "path"}, {"", ""}};
    for (const auto& [text, rest] : cases) {
        const auto dropped = wz::helpers::DropFirstChar(oxa::string8_t(text));
        EXPECT_EQ(std::string_view(dropped.data(), dropped.size()), rest) << text;
    }
}

} // namespace
