// The one mapping of the host's drovan codes to the module's result codes.
#include "drovan/types.h"
#include "internal/helpers/drovan/drovan_result.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wz::tests {
namespace {

using helpers::drovan::ConvertResult;

struct Conversion
{
    std::uint32_t drovan;
    std::uint32_t module;
};

class ConvertResultTest : public ::testing::TestWithParam<Conversion>
{};

TEST_P(ConvertResultTest, MapsEachHostCode)
{
    const auto [drovan, module] = GetParam();
    EXPECT_EQ(static_cast<std::uint32_t>(ConvertResult(static_cast<::drovan::error_t>(drovan))), module)
        << std::hex << "0x" << drovan;
}

INSTANTIATE_TEST_SUITE_P(DrovanCodes, ConvertResultTest,
                         ::testing::Values(Conversion{0, 0}, Conversion{1, 0}, Conversion{2, 0}, Conversion{3, 1},
                                           Conversion{4, 4}, Conversion{0x8000D002, 0x8000004C},
                                           Conversion{0x800000C5, 0x8000004C}, Conversion{0x800000D1, 0x80010105},
                                           Conversion{0x800000C2, 0x8000006B}, Conversion{0x80000046, 0x80000046},
                                           Conversion{0x80000041, 0x80000041}, Conversion{0x8000006B, 0x8000006B},
                                           Conversion{0x8000D003, 0x8000D003}));

} // namespace
} // namespace wz::tests
