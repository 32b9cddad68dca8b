#include "services/webnetstat/zones/ip_address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace webnetstat {
namespace {

struct Parsed
{
    std::string host;
    std::uint32_t family;
    std::uint32_t ipv4;
};

TEST(ParseIpAddress, TriesTheFamilyThatTheFirstSixCharactersChoose)
{
    const Parsed cases[] = {
        {"192.0.2.1", ip_family::IPv4, 0xC0000201},
        {"192.0.2.1:80", ip_family::IPv4, 0xC0000201},
        // A colon from the seventh character on still leaves the text to IPv4.
        {"10.0.0:80", ip_family::IPv4, 0x0A000000},
        {"127.0.0:1", ip_family::IPv4, 0x7F000000},
        {"3221225985", ip_family::IPv4, 0xC0000201},
        {"::1", ip_family::IPv6, 0},
        {"[fe80::1]", ip_family::IPv6, 0},
        {"fe80::1%3", ip_family::IPv6, 0},
        // IPv4 with a port, but the early colon makes it IPv6, and IPv4 is not tried.
        {"1:80", ip_family::None, 0},
        {"1.2:80", ip_family::None, 0},
        {"1.2.3:80", ip_family::None, 0},
        {"example.com", ip_family::None, 0},
        {"", ip_family::None, 0},
    };
    for (const auto& [host, family, ipv4] : cases) {
        const IpAddress address = ParseIpAddress(host.c_str());
        EXPECT_EQ(address.family, family) << host;
        EXPECT_EQ(address.ipv4, ipv4) << host;
    }
    EXPECT_EQ(ParseIpAddress(nullptr).family, ip_family::None);
}

TEST(ParseIpAddress, GivesTheBytesOfAnIpv6Address)
{
    const IpAddress address = ParseIpAddress("[2001:db8::102:304]");
    const std::array<std::uint8_t, 16> bytes{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(address.ipv6, bytes);
}

TEST(AddressKinds, AreTheLoopbackAndLinkLocalRanges)
{
    struct Kind
    {
        std::string host;
        bool loopback;
        bool linkLocal;
    };
    const Kind cases[] = {
        {"127.0.0.0", true, false},
        {"127.255.255.255", true, false},
        {"126.255.255.255", false, false},
        {"128.0.0.0", false, false},
        {"169.254.0.0", false, true},
        {"169.254.255.255", false, true},
        {"169.253.255.255", false, false},
        {"169.255.0.0", false, false},
        {"::1", true, false},
        {"::", false, false},
        {"::2", false, false},
        {"::ffff:127.0.0.1", false, false},
        {"fe80::", false, true},
        {"fe80::ffff:ffff:ffff:ffff", false, true},
        {"fe80:0:0:1::1", false, false},
        {"fe81::1", false, false},
        {"febf::1", false, false},
        {"example.com", false, false},
    };
    for (const auto& [host, loopback, linkLocal] : cases) {
        const IpAddress address = ParseIpAddress(host.c_str());
        EXPECT_EQ(IsLoopback(address), loopback) << host;
        EXPECT_EQ(IsLinkLocal(address), linkLocal) << host;
    }
}

} // namespace
} // namespace webnetstat
