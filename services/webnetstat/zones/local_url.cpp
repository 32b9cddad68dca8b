#include "internal/oxa/network/url_syntax.h"
#include "services/webnetstat/zones/configuration.h"
#include "services/webnetstat/zones/ip_address.h"

#include <string>
#include <string_view>

namespace webnetstat {

namespace {

constexpr char LabelSeparator = '.';

// The address parser reads a C string; a host with a NUL inside would be judged by what stands
// before the NUL, so that "127.0.0.1\0.example.com" passed for a loopback address. Such a host is
// a name.
IpAddress AddressOf(std::string_view host)
{
    if (host.find('\0') != std::string_view::npos) {
        return {};
    }
    return ParseIpAddress(std::string(host).c_str());
}

} // namespace

bool IsLocalUrl(const oxa::string8_t& url, const UpdateableConfiguration& configuration)
{
    oxa::network::UrlComponents<char> parts;
    oxa::network::ParseUrl(url, parts);
    const std::string_view host = parts.host.View();
    if (const IpAddress address = AddressOf(host); address.family != ip_family::None) {
        return IsLoopback(address) || IsLinkLocal(address);
    }
    // A fully qualified name ends with the root's empty label: "www.example.com." is the public
    // site www.example.com, not a local name, and judging it by that empty label would keep every
    // such URL from the cloud.
    std::string_view name = host;
    if (name.ends_with(LabelSeparator)) {
        name.remove_suffix(1);
    }
    const std::size_t lastDot = name.rfind(LabelSeparator);
    if (lastDot == std::string_view::npos) {
        return true;
    }
    return !configuration.ContainsZone(oxa::string8_t(name.substr(lastDot + 1)));
}

} // namespace webnetstat
