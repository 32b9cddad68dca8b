/*
 * Asks an HTTP connection for its client process and server address, and turns addresses into
 * text. AddressToString chooses the record layout by family, reads the fields at fixed offsets and
 * has a formatter write into a stack buffer. The formatters write through TextWriter, which
 * remembers a failure, so they need no test after each piece and simply return its final result.
 */
#include "facade_desktop/common/http/extract_connection_info.h"

#include "internal/oxa/exception.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace wz::http {

namespace {

constexpr std::size_t GroupCount = 8;
constexpr std::size_t EmbeddedIpv4Group = 6;
// Groups 4 and 5 joined: 0:ffff gives 0x0000FFFF, and ffff:0 gives 0xFFFF0000.
constexpr std::uint32_t MappedIpv4Prefix = 0x0000FFFF;
constexpr std::uint32_t TranslatedIpv4Prefix = 0xFFFF0000;
constexpr std::uint32_t LowestCompatibleIpv4 = 0x10000;
constexpr std::uint16_t IsatapGroup = 0x5EFE;
constexpr unsigned BitsPerByte = 8;
constexpr unsigned BitsPerGroup = 16;
constexpr int Hexadecimal = 16;

// Where the host's record keeps the parts.
constexpr std::size_t Ipv4PortOffset = 4;
constexpr std::size_t Ipv6ScopeOffset = 16;
constexpr std::size_t Ipv6PortOffset = 20;

// Copying bytes needs no alignment and keeps the machine's byte order. The caller must keep offset
// plus sizeof(T) inside address.data; the furthest read, the IPv6 port, takes bytes 20 and 21.
template <class T>
T ReadAt(const SocketAddress& address, std::size_t offset)
{
    T value{};
    std::memcpy(&value, address.data + offset, sizeof(value));
    return value;
}

// Writes pieces into a buffer as snprintf would, one at a time: a piece fits when it leaves room
// for the terminating zero, and the first that does not spoils the result.
class TextWriter
{
public:
    explicit TextWriter(std::span<char> buffer) noexcept : m_buffer(buffer)
    {
        Terminate();
    }

    void Put(std::string_view piece) noexcept
    {
        if (m_failed || m_buffer.size() - m_length <= piece.size()) {
            m_failed = true;
            return;
        }
        std::memcpy(m_buffer.data() + m_length, piece.data(), piece.size());
        m_length += piece.size();
        Terminate();
    }

    void PutNumber(std::uint32_t value, int base = 10) noexcept
    {
        std::array<char, BitsPerByte * sizeof(value)> digits{};
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value, base);
        Put(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
    }

    void PutDotted(std::uint32_t address) noexcept
    {
        // The shift is unsigned and would wrap below 0, so the loop ends inside, after the lowest
        // byte: 0x7F000001 gives 127.0.0.1.
        for (unsigned shift = 3 * BitsPerByte;; shift -= BitsPerByte) {
            PutNumber((address >> shift) & 0xFFU);
            if (shift == 0) {
                return;
            }
            Put(".");
        }
    }

    // The last character written, or 0.
    char Last() const noexcept
    {
        return m_length == 0 ? '\0' : m_buffer[m_length - 1];
    }

    int Result() const noexcept
    {
        return m_failed ? -1 : static_cast<int>(m_length);
    }

private:
    void Terminate() noexcept
    {
        if (m_length < m_buffer.size()) {
            m_buffer[m_length] = '\0';
        }
    }

    std::span<char> m_buffer;
    std::size_t m_length = 0;
    bool m_failed = false;
};

// The groups, most significant first.
std::array<std::uint16_t, GroupCount> GroupsOf(const std::array<std::uint8_t, 16>& address)
{
    std::array<std::uint16_t, GroupCount> groups{};
    for (std::size_t index = 0; index < GroupCount; ++index) {
        // The bytes lie least significant first: group 0 comes from bytes 15 and 14, group 7 from
        // bytes 1 and 0, so ::1 has its 1 in byte 0.
        const std::size_t low = address.size() - 2 * (index + 1);
        groups[index] = static_cast<std::uint16_t>((address[low + 1] << BitsPerByte) | address[low]);
    }
    return groups;
}

std::uint32_t Join(std::uint16_t high, std::uint16_t low)
{
    // Widened first, since a plain uint16_t becomes an int, and a high group from 0x8000 up would
    // be shifted into its sign bit.
    return (static_cast<std::uint32_t>(high) << BitsPerGroup) | low;
}

// Mapped (::ffff:a.b.c.d), translated (::ffff:0:a.b.c.d) and compatible (::a.b.c.d, not below
// 0.1.0.0, which reads better as hex) addresses, and ISATAP identifiers (...:5efe:a.b.c.d).
bool HasEmbeddedIpv4(const std::array<std::uint16_t, GroupCount>& groups)
{
    if (groups[5] == IsatapGroup) {
        return true;
    }
    if (groups[0] != 0 || groups[1] != 0 || groups[2] != 0 || groups[3] != 0) {
        return false;
    }
    const std::uint32_t middle = Join(groups[4], groups[5]);
    const std::uint32_t low = Join(groups[6], groups[7]);
    // With a zero middle, ::1 has low 1 and stays hex, while low 0x01020304 is written ::1.2.3.4.
    return (middle == 0 && low >= LowestCompatibleIpv4) || middle == MappedIpv4Prefix || middle == TranslatedIpv4Prefix;
}

// The groups with the first run of two or more zeros as "::". `zeros` counts the zero groups of
// the current run; -1 once the "::" has been written, after which zeros are written as "0".
void PutGroups(const std::array<std::uint16_t, GroupCount>& groups, TextWriter& writer)
{
    const bool embeddedIpv4 = HasEmbeddedIpv4(groups);
    int zeros = 0;
    for (std::size_t index = 0; index < GroupCount; ++index) {
        const char last = writer.Last();
        // Nothing separates the first group from the start or "[", unless a run of zeros opens the
        // address. For ::1 the first colon is written at index 2, when zeros reaches 2, and the
        // second at index 7, before the 1.
        if ((zeros >= 2 || (last != '\0' && last != '[')) && last != ':') {
            writer.Put(":");
        }
        if (embeddedIpv4 && index == EmbeddedIpv4Group) {
            // zeros is never 1 here: group 5 is not zero in mapped and ISATAP addresses, a
            // translated one has its "::" behind it, and a compatible one arrives with 6.
            if (zeros >= 2) {
                writer.Put(":");
                zeros = -1;
            }
            writer.PutDotted(Join(groups[6], groups[7]));
            break;
        }
        if (groups[index] == 0) {
            if (zeros < 0) {
                writer.Put("0");
            } else {
                ++zeros;
            }
            continue;
        }
        // A lone zero is held back until the next group shows that no run follows: for 1:0:2 the
        // "0:" is written just before the 2.
        if (zeros == 1) {
            writer.Put("0:");
            zeros = 0;
        } else if (zeros >= 2) {
            writer.Put(":");
            zeros = -1;
        }
        writer.PutNumber(groups[index], Hexadecimal);
    }
    // Zeros that reach the last group have no later group to write them out: 1 followed by seven
    // zero groups stands at "1:" and becomes "1::" here.
    if (zeros == 1) {
        writer.Put("0");
    } else if (zeros >= 2) {
        writer.Put(":");
    }
}

} // namespace

ClientProcessInfo ExtractProcessInfo(traffic_processing::protocollers::http::IHttpConnection* connection)
{
    ClientProcessInfo process;
    oxa::CheckResult(connection->GetClientProcess(&process));
    return process;
}

SocketAddress ExtractHostAddress(traffic_processing::protocollers::http::IHttpConnection* connection)
{
    SocketAddress address;
    oxa::CheckResult(connection->GetServerAddress(&address));
    return address;
}

int FormatIpv4Address(std::uint32_t address, std::uint16_t port, std::span<char> buffer)
{
    TextWriter writer(buffer);
    writer.PutDotted(address);
    if (port != 0) {
        writer.Put(":");
        writer.PutNumber(port);
    }
    return writer.Result();
}

// Brackets come only with a port, to keep its colon apart from those of the address, and the scope
// stays inside them: [fe80::1%3]:443, but fe80::1%3 when the port is 0.
int FormatIpv6Address(const std::array<std::uint8_t, 16>& address, std::uint32_t scope, std::uint16_t port,
                      std::span<char> buffer)
{
    TextWriter writer(buffer);
    if (port != 0) {
        writer.Put("[");
    }
    const auto groups = GroupsOf(address);
    if (groups == std::array<std::uint16_t, GroupCount>{}) {
        writer.Put("::");
    } else {
        PutGroups(groups, writer);
    }
    if (scope != 0) {
        writer.Put("%");
        writer.PutNumber(scope);
    }
    if (port != 0) {
        writer.Put("]:");
        writer.PutNumber(port);
    }
    return writer.Result();
}

// Returns the text's length, 0 with `text` emptied for a family other than these two, or -1 when
// the buffer is too small; `text` then keeps what it held.
int AddressToString(const SocketAddress& address, oxa::string8_t& text)
{
    std::array<char, AddressTextCapacity> buffer{};
    int length = 0;
    switch (address.family) {
    case AddressFamily::Ipv4:
        length = FormatIpv4Address(ReadAt<std::uint32_t>(address, 0), ReadAt<std::uint16_t>(address, Ipv4PortOffset),
                                   buffer);
        break;
    case AddressFamily::Ipv6: {
        std::array<std::uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), address.data, bytes.size());
        length = FormatIpv6Address(bytes, ReadAt<std::uint32_t>(address, Ipv6ScopeOffset),
                                   ReadAt<std::uint16_t>(address, Ipv6PortOffset), buffer);
        break;
    }
    default:
        text.clear();
        return 0;
    }
    if (length > 0) {
        text.assign(buffer.data(), buffer.data() + length);
    }
    return length;
}

ConnectionInfo ExtractConnectionInfo(oxa::objptr_t<traffic_processing::protocollers::http::IHttpConnection> connection)
{
    const auto held = std::move(connection);
    ConnectionInfo info;
    const SocketAddress address = ExtractHostAddress(held.Get());
    // info.address is still empty here, so a family without a text form or a failed format leaves
    // it empty.
    AddressToString(address, info.address);
    info.kind = address.family == AddressFamily::Ipv4 ? ConnectionKind::Ipv4 : ConnectionKind::Other;
    return info;
}

} // namespace wz::http
