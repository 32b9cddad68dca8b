// The host name of a URL, as the host's stand-in services look URLs up by it, and the lookup of a
// table whose keys are host names and URLs. Any thread.
#pragma once

#include "host/ascii.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wz::host {

// `name` without the dot of the empty root label that a fully qualified name may end with:
// "a.example.com." and "a.example.com" are one name to a resolver, and so to every table here.
constexpr std::string_view WithoutRootDot(std::string_view name) noexcept
{
    return name.ends_with('.') ? name.substr(0, name.size() - 1) : name;
}

// The host of `url` (a range of it), without a root dot; empty for text that names none.
std::string_view HostOfUrl(std::string_view url);
// The port that `url` names; none when it names none, or one that is no number of 1 to 65535.
std::optional<std::uint16_t> PortOfUrl(std::string_view url);

// Whether a table key names a URL rather than a host name.
constexpr bool NamesUrl(std::string_view key) noexcept
{
    return key.find("://") != std::string_view::npos;
}

// The entry of `table` (entries with a `key`) that lists `url`: the one whose key is the URL
// itself, byte for byte, else the one whose key is its host name, without regard to ASCII case
// (not a subdomain's); null when none does.
template <class Entry>
const Entry* FindUrlEntry(const std::vector<Entry>& table, std::string_view url)
{
    const auto byUrl = std::find_if(table.begin(), table.end(),
                                    [url](const Entry& entry) { return NamesUrl(entry.key) && entry.key == url; });
    if (byUrl != table.end()) {
        return &*byUrl;
    }
    const std::string_view host = HostOfUrl(url);
    if (host.empty()) {
        return nullptr;
    }
    const auto byHost = std::find_if(table.begin(), table.end(), [host](const Entry& entry) {
        return !NamesUrl(entry.key) && EqualIgnoringAsciiCase(entry.key, host);
    });
    return byHost == table.end() ? nullptr : &*byHost;
}

} // namespace wz::host
