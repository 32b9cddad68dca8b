#include "internal/helpers/text/case_conversion.h"

#include <algorithm>
#include <locale>
#include <string_view>

namespace wz::helpers {

namespace {

constexpr std::string_view SupportedHttpMethods[] = {"GET", "POST", "PUT", "PATCH"};

const std::ctype<char>& GlobalCharacterClasses()
{
    return std::use_facet<std::ctype<char>>(std::locale());
}

} // namespace

oxa::string8_t ToUpper(const oxa::string8_t& text)
{
    oxa::string8_t copy(text.data(), text.size());
    GlobalCharacterClasses().toupper(copy.begin(), copy.end());
    return copy;
}

oxa::string8_t ToLower(const oxa::string8_t& text)
{
    oxa::string8_t copy(text.data(), text.size());
    GlobalCharacterClasses().tolower(copy.begin(), copy.end());
    return copy;
}

bool IsSupportedHttpMethod(const oxa::string8_t& method)
{
    const auto upper = ToUpper(method);
    return std::ranges::find(SupportedHttpMethods, upper.view()) != std::end(SupportedHttpMethods);
}

} // namespace wz::helpers
