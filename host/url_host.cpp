#include "host/url_host.h"

#include "internal/oxa/network/url_syntax.h"

#include <charconv>
#include <limits>

namespace wz::host {
namespace {

std::optional<oxa::network::UrlComponents<char>> PartsOf(std::string_view url)
{
    oxa::network::UrlComponents<char> parts;
    try {
        oxa::network::ParseUrl(url, parts);
    } catch (const oxa::network::UrlSyntaxError&) {
        return std::nullopt;
    }
    return parts;
}

} // namespace

std::string_view HostOfUrl(std::string_view url)
{
    const auto parts = PartsOf(url);
    return parts ? WithoutRootDot(parts->host.View()) : std::string_view();
}

std::optional<std::uint16_t> PortOfUrl(std::string_view url)
{
    const auto parts = PartsOf(url);
    if (!parts) {
        return std::nullopt;
    }
    const std::string_view text = parts->port.View();
    std::uint32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port == 0 ||
        port > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

} // namespace wz::host
