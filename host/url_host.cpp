#include "host/url_host.h"

#include "internal/oxa/network/url_syntax.h"

namespace wz::host {

std::string_view HostOfUrl(std::string_view url)
{
    oxa::network::UrlComponents<char> parts;
    try {
        oxa::network::ParseUrl(url, parts);
    } catch (const oxa::network::UrlSyntaxError&) {
        return {};
    }
    return parts.host.View();
}

} // namespace wz::host
