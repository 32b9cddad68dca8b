#include "app_core/environment.h"
#include "host/environment.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Expansion
{
    const char* name;
    std::u16string text;
    std::u16string expanded;
};

class EnvironmentExpansion : public ::testing::TestWithParam<Expansion>
{};

TEST_P(EnvironmentExpansion, ReplacesTheNamesItKnows)
{
    const auto& [name, text, expected] = GetParam();
    const auto environment = wz::host::CreateEnvironment({{u"ProductType", u"Suite"}, {u"Folder", u"C:\\Data"}});

    oxa::string16_t expanded(u"stale");
    ASSERT_EQ(environment->Expand(oxa::string16_t(std::u16string_view(text)), &expanded), oxa::result::Ok);

    EXPECT_EQ(std::u16string(expanded.view()), expected) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentExpansion,
    ::testing::Values(Expansion{"Empty", u"", u""}, Expansion{"NoName", u"plain text", u"plain text"},
                      Expansion{"One", u"%ProductType%", u"Suite"},
                      Expansion{"AnyCase", u"%PRODUCTTYPE%-%producttype%", u"Suite-Suite"},
                      Expansion{"InAPath", u"%Folder%\\templates\\%ProductType%.html",
                                u"C:\\Data\\templates\\Suite.html"},
                      Expansion{"Adjacent", u"%ProductType%%ProductType%", u"SuiteSuite"},
                      Expansion{"UnknownStays", u"%Unknown%\\x", u"%Unknown%\\x"},
                      Expansion{"LonePercentBeforeAName", u"100% of %ProductType%", u"100% of Suite"},
                      Expansion{"DoublePercentStays", u"50%% %ProductType%", u"50%% Suite"},
                      Expansion{"EmptyNameStays", u"%%", u"%%"},
                      Expansion{"Unterminated", u"%ProductType", u"%ProductType"},
                      Expansion{"ValueIsNotExpandedAgain", u"%Folder%%", u"C:\\Data%"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Environment, RefusesANullResult)
{
    const auto environment = wz::host::CreateEnvironment({});
    EXPECT_EQ(environment->Expand(oxa::string16_t(u"%x%"), nullptr), oxa::result::InvalidArgument);
}

} // namespace
