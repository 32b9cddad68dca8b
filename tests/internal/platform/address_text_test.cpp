/*
 * Tests the parser that turns address text into family, bytes, port and scope. Two parameterised
 * suites drive it: one lists texts with the exact result they must give, the other lists texts
 * that must be refused. The caller names the family, and text of the other family is refused
 * rather than detected. A refused text must leave the output address untouched, which the second
 * suite checks by filling it beforehand.
 */
#include "internal/platform/address_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using oxa::platform::AddressFamily;
using oxa::platform::ParseAddressText;
using oxa::platform::SocketAddress;

using Bytes = std::array<std::uint8_t, 16>;

constexpr Bytes Loopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr Bytes LinkLocal6{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr Bytes Mapped6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1};
constexpr Bytes Full6{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 255, 255, 255, 255};
constexpr Bytes Documentation6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// A text and what it must parse to. An IPv4 address uses the first four bytes; the initialiser
// leaves the other twelve 0, and the test compares all sixteen. Port and scope are 0 when the text
// names none.
struct Accepted
{
    std::string text;
    AddressFamily family;
    Bytes bytes;
    std::uint16_t port;
    std::uint32_t scopeId;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the type. A failure then shows the text under test.
void PrintTo(const Accepted& accepted, std::ostream* out)
{
    *out << '"' << accepted.text << '"';
}

class AcceptedAddress : public testing::TestWithParam<Accepted>
{};

TEST_P(AcceptedAddress, GivesItsBytesPortAndScope)
{
    const auto& [text, family, bytes, port, scopeId] = GetParam();
    SocketAddress address;
    // Stops here on a refusal, as the fields would hold nothing worth comparing.
    ASSERT_TRUE(ParseAddressText(text.c_str(), family, address));
    EXPECT_EQ(address.family, family);
    EXPECT_EQ(address.bytes, bytes);
    EXPECT_EQ(address.port, port);
    EXPECT_EQ(address.scopeId, scopeId);
}

// With fewer than four parts, the last one is a number spread over the remaining bytes, high byte
// first. In "10.1.65535" it is 0xFFFF and fills two bytes with 255; in "3221225985" it is
// 0xC0000201 and gives 192.0.2.1. A part's base follows from its prefix, so "017" is 15 and "0300"
// is 192.
INSTANTIATE_TEST_SUITE_P(Ipv4, AcceptedAddress,
                         testing::Values(Accepted{"127.0.0.1", AddressFamily::IPv4, {127, 0, 0, 1}, 0, 0},
                                         // The last part fills the bytes that the others leave.
                                         Accepted{"127.1", AddressFamily::IPv4, {127, 0, 0, 1}, 0, 0},
                                         Accepted{"10.1.65535", AddressFamily::IPv4, {10, 1, 255, 255}, 0, 0},
                                         Accepted{"10.16777215", AddressFamily::IPv4, {10, 255, 255, 255}, 0, 0},
                                         Accepted{"3221225985", AddressFamily::IPv4, {192, 0, 2, 1}, 0, 0},
                                         Accepted{"0", AddressFamily::IPv4, {0, 0, 0, 0}, 0, 0},
                                         // Hexadecimal after "0x", octal after "0".
                                         Accepted{"0x7f.0.0.1", AddressFamily::IPv4, {127, 0, 0, 1}, 0, 0},
                                         Accepted{"0XFFFFFFFF", AddressFamily::IPv4, {255, 255, 255, 255}, 0, 0},
                                         Accepted{"017.0.0.1", AddressFamily::IPv4, {15, 0, 0, 1}, 0, 0},
                                         Accepted{"0300.0.00.01", AddressFamily::IPv4, {192, 0, 0, 1}, 0, 0},
                                         Accepted{"192.0.2.1:80", AddressFamily::IPv4, {192, 0, 2, 1}, 80, 0},
                                         Accepted{"127.1:65535", AddressFamily::IPv4, {127, 0, 0, 1}, 65535, 0}));

// A scope is a decimal number after "%", up to the largest 32-bit value, and stands inside the
// brackets when there are any. Brackets are allowed without a port. The port follows the closing
// bracket, where its colon can't be taken for one of the address.
INSTANTIATE_TEST_SUITE_P(Ipv6, AcceptedAddress,
                         testing::Values(Accepted{"::1", AddressFamily::IPv6, Loopback6, 0, 0},
                                         Accepted{"2001:DB8::1", AddressFamily::IPv6, Documentation6, 0, 0},
                                         Accepted{"fe80::1%3", AddressFamily::IPv6, LinkLocal6, 0, 3},
                                         Accepted{"fe80::1%4294967295", AddressFamily::IPv6, LinkLocal6, 0, 4294967295},
                                         Accepted{"::ffff:192.0.2.1", AddressFamily::IPv6, Mapped6, 0, 0},
                                         // The longest text an IPv6 address has.
                                         Accepted{"[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255]",
                                                  AddressFamily::IPv6, Full6, 0, 0},
                                         Accepted{"[::1]", AddressFamily::IPv6, Loopback6, 0, 0},
                                         Accepted{"[::1]:443", AddressFamily::IPv6, Loopback6, 443, 0},
                                         Accepted{"[fe80::1%3]", AddressFamily::IPv6, LinkLocal6, 0, 3},
                                         Accepted{"[fe80::1%3]:8443", AddressFamily::IPv6, LinkLocal6, 8443, 3},
                                         Accepted{"[::ffff:192.0.2.1]:80", AddressFamily::IPv6, Mapped6, 80, 0}));

struct Rejected
{
    std::string text;
    AddressFamily family;
};

void PrintTo(const Rejected& rejected, std::ostream* out)
{
    *out << '"' << rejected.text << '"';
}

class RejectedAddress : public testing::TestWithParam<Rejected>
{};

TEST_P(RejectedAddress, LeavesTheAddressAlone)
{
    const auto& [text, family] = GetParam();
    SocketAddress address;
    address.family = family == AddressFamily::IPv4 ? AddressFamily::IPv6 : AddressFamily::IPv4;
    address.bytes.fill(0xEE);
    address.port = 7;
    address.scopeId = 9;
    const SocketAddress before = address;
    EXPECT_FALSE(ParseAddressText(text.c_str(), family, address));
    EXPECT_EQ(address.family, before.family);
    EXPECT_EQ(address.bytes, before.bytes);
    EXPECT_EQ(address.port, before.port);
    EXPECT_EQ(address.scopeId, before.scopeId);
}

// The size limits lie one above the largest accepted value: 256 for one byte, 65536 for two,
// 16777216 for three and 4294967296 for four. The 23-digit number doesn't fit 64 bits either, so a
// sum that silently wraps could let it through. "08" fails because the leading 0 makes it octal.
INSTANTIATE_TEST_SUITE_P(
    Ipv4, RejectedAddress,
    testing::Values(Rejected{"", AddressFamily::IPv4}, Rejected{"1.2.3.4.5", AddressFamily::IPv4},
                    // Empty parts.
                    Rejected{"1..3.4", AddressFamily::IPv4}, Rejected{"1.2.3.", AddressFamily::IPv4},
                    Rejected{".1.2.3", AddressFamily::IPv4}, Rejected{"0x", AddressFamily::IPv4},
                    Rejected{"0x.0.0.1", AddressFamily::IPv4},
                    // Parts too large for the bytes they fill.
                    Rejected{"256.0.0.1", AddressFamily::IPv4}, Rejected{"1.2.3.256", AddressFamily::IPv4},
                    Rejected{"1.2.65536", AddressFamily::IPv4}, Rejected{"1.16777216", AddressFamily::IPv4},
                    Rejected{"4294967296", AddressFamily::IPv4},
                    Rejected{"99999999999999999999999", AddressFamily::IPv4},
                    // Digits outside the part's base, signs and other garbage.
                    Rejected{"08.0.0.1", AddressFamily::IPv4}, Rejected{"0x1g.0.0.1", AddressFamily::IPv4},
                    Rejected{"-1.0.0.1", AddressFamily::IPv4}, Rejected{"1.2.3.4x", AddressFamily::IPv4},
                    Rejected{" 1.2.3.4", AddressFamily::IPv4}, Rejected{"1.2.3.4 ", AddressFamily::IPv4},
                    Rejected{"example.com", AddressFamily::IPv4},
                    // Ports.
                    Rejected{"1.2.3.4:", AddressFamily::IPv4}, Rejected{"1.2.3.4:65536", AddressFamily::IPv4},
                    Rejected{"1.2.3.4:80x", AddressFamily::IPv4}, Rejected{"1.2.3.4:8:0", AddressFamily::IPv4},
                    Rejected{"1.2.3.4:-1", AddressFamily::IPv4},
                    // The other family is not tried.
                    Rejected{"::1", AddressFamily::IPv4}));

// An IPv4 tail must have all four parts here, so "::ffff:127.1" fails although "127.1" alone is
// valid IPv4. Scopes are numbers only, without interface names, and 4294967296 is one past the
// 32-bit limit. Brackets must pair up exactly once and don't make an IPv4 address acceptable.
INSTANTIATE_TEST_SUITE_P(
    Ipv6, RejectedAddress,
    testing::Values(Rejected{"", AddressFamily::IPv6}, Rejected{":::1", AddressFamily::IPv6},
                    Rejected{"::g", AddressFamily::IPv6}, Rejected{"::1 ", AddressFamily::IPv6},
                    Rejected{"1:2:3:4:5:6:7:8:9", AddressFamily::IPv6}, Rejected{"::ffff:127.1", AddressFamily::IPv6},
                    // Scopes.
                    Rejected{"fe80::1%", AddressFamily::IPv6}, Rejected{"fe80::1%eth0", AddressFamily::IPv6},
                    Rejected{"fe80::1%4294967296", AddressFamily::IPv6}, Rejected{"fe80::1%3%4", AddressFamily::IPv6},
                    // Brackets and ports; a port needs the brackets.
                    Rejected{"[::1", AddressFamily::IPv6}, Rejected{"::1]", AddressFamily::IPv6},
                    Rejected{"[]", AddressFamily::IPv6}, Rejected{"[::1]]", AddressFamily::IPv6},
                    Rejected{"[::1]443", AddressFamily::IPv6}, Rejected{"[::1]:", AddressFamily::IPv6},
                    Rejected{"[::1]:65536", AddressFamily::IPv6}, Rejected{"[[::1]]", AddressFamily::IPv6},
                    Rejected{"[fe80::1%]:80", AddressFamily::IPv6}, Rejected{"1.2.3.4", AddressFamily::IPv6},
                    Rejected{"[1.2.3.4]:80", AddressFamily::IPv6}));

TEST(ParseAddressText, RejectsNoText)
{
    SocketAddress address;
    // A null pointer is refused like bad text, for both families, and must not be read.
    EXPECT_FALSE(ParseAddressText(nullptr, AddressFamily::IPv4, address));
    EXPECT_FALSE(ParseAddressText(nullptr, AddressFamily::IPv6, address));
}

} // namespace
