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

TEST_F(DrovanStringsTest, AFailedConversionThrowsTheMappedCode)
{
    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(FailureOf([] { static_cast<void>(ToDrovanString(oxa::string16_t(u"text"))); }).code,
              oxa::result::OutOfMemory);

    DropRoot();
    EXPECT_EQ(FailureOf([] { static_cast<void>(ToDrovanStringA(oxa::string8_t("text"))); }).code,
              oxa::result::NotInitialized);
}

} // namespace
} // namespace wz::tests
