#include "internal/helpers/text/case_conversion.h"

#include <gtest/gtest.h>

#include <locale>
#include <string_view>

namespace {

std::string_view View(const oxa::string8_t& text)
{
    return {text.data(), text.size()};
}

struct MethodCase
{
    std::string_view method;
    bool supported;
};

class HttpMethodTest : public testing::TestWithParam<MethodCase>
{};

TEST_P(HttpMethodTest, AdmitsOnlyTheFourMethodsInAnyCase)
{
    const auto& [method, supported] = GetParam();
    EXPECT_EQ(wz::helpers::IsSupportedHttpMethod(oxa::string8_t(method)), supported) << method;
}

INSTANTIATE_TEST_SUITE_P(Table, HttpMethodTest,
                         testing::Values(MethodCase{"GET", true}, MethodCase{"get", true}, MethodCase{"Post", true},
                                         MethodCase{"pUt", true}, MethodCase{"patch", true}, MethodCase{"HEAD", false},
                                         MethodCase{"OPTIONS", false}, MethodCase{"CONNECT", false},
                                         MethodCase{"DELETE", false}, MethodCase{"GETX", false},
                                         MethodCase{"GE", false}, MethodCase{"", false}, MethodCase{"GET ", false},
                                         MethodCase{" GET", false}, MethodCase{std::string_view("GET\0", 4), false}));

TEST(CaseConversion, ConvertsEveryByteOfTheLength)
{
    EXPECT_EQ(View(wz::helpers::ToLower(oxa::string8_t("Content-Type"))), "content-type");
    EXPECT_EQ(View(wz::helpers::ToUpper(oxa::string8_t(std::string_view("a\0b-1", 5)))), std::string_view("A\0B-1", 5));
    // The "C" locale changes ASCII letters only.
    EXPECT_EQ(View(wz::helpers::ToUpper(oxa::string8_t("\xe9t\xe9"))), "\xe9T\xe9");
    EXPECT_TRUE(wz::helpers::ToLower(oxa::string8_t()).empty());
}

// A character classification in which e-acute (0xE9 in Latin-1) has an upper-case form.
class LatinCase : public std::ctype<char>
{
protected:
    char do_toupper(char c) const override
    {
        return c == '\xe9' ? '\xc9' : std::ctype<char>::do_toupper(c);
    }
    const char* do_toupper(char* first, const char* last) const override
    {
        for (; first != last; ++first) {
            *first = do_toupper(*first);
        }
        return last;
    }
};

TEST(CaseConversion, FollowsTheProcessGlobalLocale)
{
    const auto previous = std::locale::global(std::locale(std::locale::classic(), new LatinCase));
    const auto upper = wz::helpers::ToUpper(oxa::string8_t("\xe9t\xe9"));
    std::locale::global(previous);
    EXPECT_EQ(View(upper), "\xc9T\xc9");
}

} // namespace
