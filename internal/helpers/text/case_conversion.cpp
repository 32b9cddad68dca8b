#include "internal/helpers/text/case_conversion.h"

#include <algorithm>
#include <locale>
#include <string_view>

namespace wz::helpers {

namespace {

constexpr std::string_view SupportedHttpMethods[] = {"GET", "POST", "PUT", "PATCH"};

} // namespace

oxa::string8_t ToUpper(const oxa::string8_t& text)
{
    // The locale object keeps its facet alive while it is used, whatever the host sets meanwhile.
    const std::locale global;
    oxa::string8_t copy(text.data(), text.size());
    std::use_facet<std::ctype<char>>(global).toupper(copy.begin(), copy.end());
    return copy;
}

oxa::string8_t ToLower(const oxa::string8_t& text)
{
    const std::locale global;
    oxa::string8_t copy(text.data(), text.size());
    std::use_facet<std::ctype<char>>(global).tolower(copy.begin(), copy.end());
    return copy;
}

bool IsSupportedHttpMethod(const oxa::string8_t& method)
{
    const auto upper = ToUpper(method);
    return std::ranges::find(SupportedHttpMethods, upper.view()) != std::end(SupportedHttpMethods);
}

} // namespace wz::helpers
