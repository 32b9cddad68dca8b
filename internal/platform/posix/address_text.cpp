#include "internal/platform/address_text.h"

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace oxa::platform {
namespace {

constexpr std::uint32_t Octal = 8;
constexpr std::uint32_t Decimal = 10;
constexpr std::uint32_t Hexadecimal = 16;
constexpr std::uint64_t MaxPort = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t MaxScope = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t MaxPart = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t MaxIpv4Parts = 4;
constexpr unsigned BitsPerByte = 8;
constexpr std::uint32_t ByteMask = 0xFF;
constexpr std::size_t Ipv4Size = 4;
constexpr std::size_t Ipv6Size = 16;
// The longest IPv6 text inet_pton can take: eight groups of four digits and seven colons, or six
// groups and a dotted IPv4 tail, which is longer.
constexpr std::size_t MaxIpv6Text = 45;

std::uint32_t DigitValue(char character) noexcept
{
    if (character >= '0' && character <= '9') {
        return static_cast<std::uint32_t>(character - '0');
    }
    if (character >= 'a' && character <= 'f') {
        return static_cast<std::uint32_t>(character - 'a') + Decimal;
    }
    if (character >= 'A' && character <= 'F') {
        return static_cast<std::uint32_t>(character - 'A') + Decimal;
    }
    return Hexadecimal;
}

// All of `digits` as a number in `base` of at most `limit`; no digits is no number.
bool ParseDigits(std::string_view digits, std::uint32_t base, std::uint64_t limit, std::uint64_t& value) noexcept
{
    if (digits.empty()) {
        return false;
    }
    std::uint64_t parsed = 0;
    for (const char character : digits) {
        const std::uint32_t digit = DigitValue(character);
        if (digit >= base) {
            return false;
        }
        parsed = parsed * base + digit;
        if (parsed > limit) {
            return false;
        }
    }
    value = parsed;
    return true;
}

// One part of an inet_aton address: "0x" and hexadecimal digits, "0" and octal digits, or
// decimal digits.
bool ParseIpv4Part(std::string_view part, std::uint64_t& value) noexcept
{
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        return ParseDigits(part.substr(2), Hexadecimal, MaxPart, value);
    }
    if (part.size() >= 2 && part[0] == '0') {
        return ParseDigits(part.substr(1), Octal, MaxPart, value);
    }
    return ParseDigits(part, Decimal, MaxPart, value);
}

// One to four parts: every part but the last is one byte, and the last fills the bytes that are
// left ("127.1" is 127.0.0.1, "3221225985" is 192.0.2.1).
bool ParseIpv4(std::string_view text, std::uint32_t& address) noexcept
{
    std::uint64_t parts[MaxIpv4Parts] = {};
    std::size_t count = 0;
    while (true) {
        if (count == MaxIpv4Parts) {
            return false;
        }
        const std::size_t dot = text.find('.');
        if (!ParseIpv4Part(text.substr(0, dot), parts[count])) {
            return false;
        }
        ++count;
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    std::uint64_t value = 0;
    for (std::size_t index = 0; index + 1 < count; ++index) {
        if (parts[index] > ByteMask) {
            return false;
        }
        value = (value << BitsPerByte) | parts[index];
    }
    const unsigned lastBits = static_cast<unsigned>(MaxIpv4Parts - (count - 1)) * BitsPerByte;
    if (parts[count - 1] >> lastBits != 0) {
        return false;
    }
    address = static_cast<std::uint32_t>((value << lastBits) | parts[count - 1]);
    return true;
}

bool ParsePort(std::string_view digits, std::uint16_t& port) noexcept
{
    std::uint64_t value = 0;
    if (!ParseDigits(digits, Decimal, MaxPort, value)) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool ParseIpv4Address(std::string_view text, SocketAddress& address) noexcept
{
    const std::size_t colon = text.find(':');
    std::uint16_t port = 0;
    if (colon != std::string_view::npos && !ParsePort(text.substr(colon + 1), port)) {
        return false;
    }
    std::uint32_t value = 0;
    if (!ParseIpv4(text.substr(0, colon), value)) {
        return false;
    }
    SocketAddress parsed;
    parsed.family = AddressFamily::IPv4;
    for (std::size_t index = 0; index < Ipv4Size; ++index) {
        parsed.bytes[index] = static_cast<std::uint8_t>(value >> ((Ipv4Size - 1 - index) * BitsPerByte));
    }
    parsed.port = port;
    address = parsed;
    return true;
}

// An address with an optional "%scope"; the system's parser reads the address itself.
bool ParseScopedIpv6(std::string_view text, SocketAddress& address) noexcept
{
    const std::size_t percent = text.find('%');
    std::uint64_t scope = 0;
    if (percent != std::string_view::npos && !ParseDigits(text.substr(percent + 1), Decimal, MaxScope, scope)) {
        return false;
    }
    const std::string_view plain = text.substr(0, percent);
    if (plain.empty() || plain.size() > MaxIpv6Text) {
        return false;
    }
    // inet_pton reads a C string, and the address may be followed by its scope or bracket.
    char copy[MaxIpv6Text + 1] = {};
    std::memcpy(copy, plain.data(), plain.size());
    unsigned char bytes[Ipv6Size] = {};
    if (inet_pton(AF_INET6, copy, bytes) != 1) {
        return false;
    }
    std::memcpy(address.bytes.data(), bytes, Ipv6Size);
    address.scopeId = static_cast<std::uint32_t>(scope);
    return true;
}

// "address[%scope]", or "[address[%scope]]" with an optional ":port".
bool ParseIpv6Address(std::string_view text, SocketAddress& address) noexcept
{
    SocketAddress parsed;
    parsed.family = AddressFamily::IPv6;
    if (text.empty() || text.front() != '[') {
        if (!ParseScopedIpv6(text, parsed)) {
            return false;
        }
        address = parsed;
        return true;
    }
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), parsed.port))) {
        return false;
    }
    if (!ParseScopedIpv6(text.substr(1, close - 1), parsed)) {
        return false;
    }
    address = parsed;
    return true;
}

} // namespace

bool ParseAddressText(const char* text, AddressFamily family, SocketAddress& address) noexcept
{
    if (text == nullptr) {
        return false;
    }
    const std::string_view view(text);
    return family == AddressFamily::IPv4 ? ParseIpv4Address(view, address) : ParseIpv6Address(view, address);
}

} // namespace oxa::platform
