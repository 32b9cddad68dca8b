// Conversions between the framework's strings and drovan strings.
#include "drovan/string.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <string>

namespace wz::tests {
namespace {

using helpers::drovan::ToDrovanString;
using helpers::drovan::ToDrovanStringA;
using helpers::drovan::ToOxaString;

using DrovanStringsTest = DrovanTest;

TEST_F(DrovanStringsTest, TextsConvertBothWays)
{
    const ::drovan::cDrString16 wide = ToDrovanString(oxa::string16_t(u"wide \xD83D\xDE00 text"));
    EXPECT_EQ(wide.View(), u"wide \xD83D\xDE00 text");
    EXPECT_EQ(ToOxaString(wide), oxa::string16_t(u"wide \xD83D\xDE00 text"));

    const ::drovan::cDrString16 narrow = ToDrovanStringA(oxa::string8_t("http://example.com/\xC3\xA4"));
    EXPECT_EQ(narrow.View(), u"http://example.com/\u00E4");

    const ::drovan::cDrString16 empty = ToDrovanString(oxa::string16_t());
    EXPECT_EQ(empty.length, 0U);
    EXPECT_TRUE(ToOxaString(::drovan::cDrString16()).empty());
}

// The host's code for a routine it does not export, which the module reports as its own.
constexpr auto RoutineNotFound = static_cast<::drovan::error_t>(0x800000C5U);

using DrovanStringsDeathTest = DrovanTest;

// The host's text routine fails only before it is first found, so this runs in a fresh process.
TEST_F(DrovanStringsDeathTest, AFailedConversionThrowsTheMappedCode)
{
    InFreshProcess([this]() -> std::string {
        m_drovan.FailResolve(RoutineNotFound);
        if (FailureOf([] { static_cast<void>(ToDrovanString(oxa::string16_t(u"text"))); }).code !=
            oxa::result::NotFound) {
            return "ToDrovanString did not throw the mapped code";
        }
        if (FailureOf([] { static_cast<void>(ToDrovanStringA(oxa::string8_t("text"))); }).code !=
            oxa::result::NotFound) {
            return "ToDrovanStringA did not throw the mapped code";
        }
        return {};
    });
}

} // namespace
} // namespace wz::tests
