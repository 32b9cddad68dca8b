#include "internal/helpers/url/url_host.h"

#include "internal/oxa/network/url_syntax.h"

namespace wz::helpers {

oxa::string16_t ExtractUrlHost(const oxa::string16_t& url)
{
    return oxa::string16_t(ExtractUrlHostView(url.view()));
}

std::u16string_view ExtractUrlHostView(std::u16string_view url)
{
    oxa::network::UrlComponents<char16_t> parts;
    oxa::network::ParseUrl(url, parts);
    return parts.host.View();
}

} // namespace wz::helpers
