// The host table of wz_host's proxy: where it connects for a name, before any resolver is asked.
// It lives beside the host's settings, which read it from host.json's "proxyHosts", so that the
// settings need not know the proxy. Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wz::host {

struct ProxyHost
{
    // Compared without regard to ASCII case.
    std::string name;
    // An IPv4 or IPv6 address in text form, without brackets.
    std::string address;
    // 0 keeps the port of the request's URL.
    std::uint16_t port = 0;

    friend bool operator==(const ProxyHost&, const ProxyHost&) = default;
};

using ProxyHostTable = std::vector<ProxyHost>;

} // namespace wz::host
