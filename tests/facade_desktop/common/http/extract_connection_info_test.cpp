/*
 * Checks how a connection's server address becomes text and a ConnectionKind, and how failures of
 * the connection turn into exceptions. Ipv4 and Ipv6 build SocketAddress records byte by byte, and
 * Text formats them through AddressToString. FakeConnection hands such records to the Extract
 * functions and counts references, so the tests can also see that each reference taken is given
 * back, even when a call throws.
 */
#include "facade_desktop/common/http/extract_connection_info.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/connection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace {

using traffic_processing::protocollers::http::IHttpConnection;
using wz::http::AddressFamily;
using wz::http::ConnectionKind;
using wz::http::SocketAddress;

// Both getters answer with the one `result`, and write their output only when it is a success.
class FakeConnection : public wz::test::FakeObject<IHttpConnection>
{
public:
    wz::http::ClientProcessInfo process;
    SocketAddress address;
    oxa::result_t result = oxa::result::Ok;

    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* out) noexcept override
    {
        if (oxa::Succeeded(result)) {
            *out = process;
        }
        return result;
    }
    oxa::result_t GetServerAddress(SocketAddress* out) noexcept override
    {
        if (oxa::Succeeded(result)) {
            *out = address;
        }
        return result;
    }
};

// The address is a number with the first octet on top, so 0xC0A80001 stands for 192.168.0.1. It is
// copied in the machine's own byte order to offset 0, with the port right behind it at offset 4.
SocketAddress Ipv4(std::uint32_t address, std::uint16_t port)
{
    SocketAddress record;
    record.family = AddressFamily::Ipv4;
    std::memcpy(record.data, &address, sizeof(address));
    std::memcpy(record.data + 4, &port, sizeof(port));
    return record;
}

// Groups most significant first, as the text writes them.
SocketAddress Ipv6(const std::array<std::uint16_t, 8>& groups, std::uint32_t scope, std::uint16_t port)
{
    SocketAddress record;
    record.family = AddressFamily::Ipv6;
    for (std::size_t index = 0; index < groups.size(); ++index) {
        // The record stores the groups in reverse, low byte first. For group 0 `low` is 14, so
        // 0x2001 puts 0x01 at 14 and 0x20 at 15; group 7 lands at 0 and 1.
        const std::size_t low = 14 - 2 * index;
        record.data[low] = static_cast<std::uint8_t>(groups[index] & 0xFF);
        record.data[low + 1] = static_cast<std::uint8_t>(groups[index] >> 8);
    }
    // The sixteen address bytes are followed by the scope at 16 and the port at 20, both in
    // machine byte order.
    std::memcpy(record.data + 16, &scope, sizeof(scope));
    std::memcpy(record.data + 20, &port, sizeof(port));
    return record;
}

std::string Text(const SocketAddress& address)
{
    // Starts with old content, so a formatter that appended or left the text alone would be
    // noticed.
    oxa::string8_t text("previous");
    const int length = wz::http::AddressToString(address, text);
    EXPECT_EQ(length, static_cast<int>(text.size())) << text.view();
    return std::string(text.view());
}

// A scope or port of 0 means that the text has none.
struct Ipv6Case
{
    std::array<std::uint16_t, 8> groups;
    std::uint32_t scope;
    std::uint16_t port;
    std::string_view text;
};

void PrintTo(const Ipv6Case& value, std::ostream* out)
{
    *out << value.text;
}

const Ipv6Case Ipv6Cases[] = {
    {{0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, "::1"},
    {{1, 0, 0, 2, 0, 0, 0, 0}, 0, 0, "1::2:0:0:0:0"},
    {{1, 0, 0, 0, 0, 0, 0, 0}, 0, 0, "1::"},
    {{0x2001, 0xdb8, 0, 1, 0, 0, 0, 1}, 0, 0, "2001:db8:0:1::1"},
    {{0, 0, 0, 0, 0, 0xffff, 0xc000, 0x201}, 0, 0, "::ffff:192.0.2.1"},
    {{0, 0, 0, 0, 0, 0, 0xc000, 0x201}, 0, 0, "::192.0.2.1"},
    {{0, 0, 0, 0, 0, 0, 0, 1}, 0, 443, "[::1]:443"},
    {{0xfe80, 0, 0, 0, 0, 0, 0, 1}, 3, 0, "fe80::1%3"},
    {{0xfe80, 0, 0, 0, 0, 0x5efe, 0xc000, 0x201}, 0, 0, "fe80::5efe:192.0.2.1"},
    {{0, 0, 0, 0, 0, 0, 0, 0xffff}, 0, 0, "::ffff"},
    {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, "::"},
    {{0, 0, 0, 0, 0, 0, 0, 0}, 7, 80, "[::%7]:80"},
    {{0, 0, 0, 0, 0xffff, 0, 0xc000, 0x201}, 0, 0, "::ffff:0:192.0.2.1"},
    {{0, 1, 2, 3, 4, 5, 6, 7}, 0, 0, "0:1:2:3:4:5:6:7"},
    {{1, 2, 3, 4, 5, 6, 7, 0}, 0, 0, "1:2:3:4:5:6:7:0"},
    {{0xabcd, 0, 1, 0, 0, 2, 0, 0}, 0, 0, "abcd:0:1::2:0:0"},
    {{0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff},
     0xffffffff,
     65535,
     "[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff%4294967295]:65535"},
};

class Ipv6Text : public ::testing::TestWithParam<Ipv6Case>
{};

TEST_P(Ipv6Text, IsWrittenAsTheTableSays)
{
    const auto& [groups, scope, port, text] = GetParam();
    EXPECT_EQ(Text(Ipv6(groups, scope, port)), text);
}

INSTANTIATE_TEST_SUITE_P(Addresses, Ipv6Text, ::testing::ValuesIn(Ipv6Cases));

TEST(Ipv4Text, HasAPortOnlyWhenThereIsOne)
{
    EXPECT_EQ(Text(Ipv4(0xC0A80001, 8080)), "192.168.0.1:8080");
    EXPECT_EQ(Text(Ipv4(0xC0A80001, 0)), "192.168.0.1");
    EXPECT_EQ(Text(Ipv4(0xFFFFFFFF, 65535)), "255.255.255.255:65535");
}

TEST(AddressText, OfAnUnknownFamilyIsEmpty)
{
    SocketAddress address = Ipv4(0xC0A80001, 80);
    // The value 5 is neither of the families built above. The text must be emptied, not left as it
    // was, and the length is 0 rather than a negative failure.
    address.family = static_cast<AddressFamily>(5);
    oxa::string8_t text("previous");
    EXPECT_EQ(wz::http::AddressToString(address, text), 0);
    EXPECT_EQ(text, "");
}

// A piece that does not fit spoils the whole result.
TEST(AddressText, ThatDoesNotFitIsAFailure)
{
    std::array<char, 8> small{};
    EXPECT_LT(wz::http::FormatIpv4Address(0xC0A80001, 0, small), 0);
    // `[::]:443` would need 8 characters and a terminator. The `::` alone would fit in the 4
    // given, but a partial text does not count as success.
    EXPECT_LT(wz::http::FormatIpv6Address({}, 0, 443, std::span(small).first(4)), 0);
    // The tightest fit: two characters and the terminator fill all 3 bytes, and the returned
    // length leaves the terminator out.
    EXPECT_EQ(wz::http::FormatIpv6Address({}, 0, 0, std::span(small).first(3)), 2);
    EXPECT_STREQ(small.data(), "::");
}

TEST(ConnectionInfo, GivesTheTextAndTheKindAndReleasesTheConnection)
{
    FakeConnection connection;
    connection.address = Ipv4(0x0A000001, 0);
    auto info = wz::http::ExtractConnectionInfo(oxa::objptr_t<IHttpConnection>(&connection));
    EXPECT_EQ(info.address, "10.0.0.1");
    EXPECT_EQ(info.kind, ConnectionKind::Ipv4);

    // Only IPv4 has a kind of its own here; IPv6 and an unknown family both give Other.
    connection.address = Ipv6({0, 0, 0, 0, 0, 0, 0, 1}, 0, 0);
    info = wz::http::ExtractConnectionInfo(oxa::objptr_t<IHttpConnection>(&connection));
    EXPECT_EQ(info.address, "::1");
    EXPECT_EQ(info.kind, ConnectionKind::Other);

    // An unknown family is no failure for this function: the address is empty and nothing is
    // thrown.
    connection.address.family = static_cast<AddressFamily>(0);
    info = wz::http::ExtractConnectionInfo(oxa::objptr_t<IHttpConnection>(&connection));
    EXPECT_EQ(info.address, "");
    EXPECT_EQ(info.kind, ConnectionKind::Other);
    // One check covers all three calls, since a reference leaked by an earlier one would still be
    // counted.
    EXPECT_EQ(connection.References(), 0U);
}

TEST(ConnectionInfo, FailsWithTheHostsCode)
{
    FakeConnection connection;
    connection.result = oxa::result::AccessDenied;
    // Wrapping the calls as `void()` drops their different return types, so one loop can run them
    // all, and the name tells which one failed.
    const std::pair<std::string_view, std::function<void()>> calls[] = {
        {"ExtractConnectionInfo",
         [&] { wz::http::ExtractConnectionInfo(oxa::objptr_t<IHttpConnection>(&connection)); }},
        {"ExtractHostAddress", [&] { wz::http::ExtractHostAddress(&connection); }},
        {"ExtractProcessInfo", [&] { wz::http::ExtractProcessInfo(&connection); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            // Reached only when the call returned normally. It records the failure and lets the
            // loop go on to the next function.
            ADD_FAILURE() << name << ": no exception";
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), oxa::result::AccessDenied) << name;
        }
    }
    // The exception must not skip the release of the pointer that was passed in.
    EXPECT_EQ(connection.References(), 0U);
}

TEST(ProcessInfo, IsTheConnectionsClient)
{
    FakeConnection connection;
    connection.process.processId = 4100;
    EXPECT_EQ(wz::http::ExtractProcessInfo(&connection).processId, 4100U);
    connection.address = Ipv4(0x7F000001, 443);
    EXPECT_EQ(Text(wz::http::ExtractHostAddress(&connection)), "127.0.0.1:443");
}

} // namespace
