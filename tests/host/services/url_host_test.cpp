// The host name and port of a URL, by which the stand-in services find their table entries and
// the server that a request goes to.
#include "host/url_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using wz::host::HostOfUrl;
using wz::host::PortOfUrl;

TEST(UrlHost, GivesTheHostWithoutTheRootDotAndThePortThatTheUrlNames)
{
    const struct
    {
        std::string_view url;
        std::string_view host;
        std::optional<std::uint16_t> port;
    } cases[] = {
        {"http://www.example.org/", "www.example.org", std::nullopt},
        {"http://www.example.org./a", "www.example.org", std::nullopt},
        {"http://Shop.Example.COM:8080/a?b", "Shop.Example.COM", 8080},
        {"https://user:secret@www.example.org.:443/", "www.example.org", 443},
        {"http://[::1]:65535/", "[::1]", 65535},
        // A port that is no number of 1 to 65535 names none.
        {"http://www.example.org:0/", "www.example.org", std::nullopt},
        {"http://www.example.org:65536/", "www.example.org", std::nullopt},
        {"http://www.example.org:80a/", "www.example.org", std::nullopt},
        {"http://www.example.org:/", "www.example.org", std::nullopt},
        // Text that is no URL names neither.
        {"http://[::1", "", std::nullopt},
    };
    for (const auto& [url, host, port] : cases) {
        EXPECT_EQ(HostOfUrl(url), host) << url;
        EXPECT_EQ(PortOfUrl(url), port) << url;
    }
}

} // namespace
