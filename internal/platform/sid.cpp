/*
 * Converts security identifiers between text and bytes, both ways by hand-written arithmetic.
 * Towards bytes, Parse cuts the text at its hyphens and hands the fields in order to ReadPart,
 * which fills a fixed-size SidBytes; the caller's vector is written only after the whole text has
 * passed. Towards text, SidToString checks the sizes first, because the Read helpers index the
 * bytes without checks of their own, and then builds a local string. The authority is stored
 * highest byte first and the sub-authorities lowest byte first, so each has its own loops.
 */
#include "internal/platform/sid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

namespace oxa::platform {
namespace {

constexpr std::uint8_t Revision = 1;
constexpr std::size_t MaxSubAuthorities = 15;
constexpr std::size_t RevisionAt = 0;
constexpr std::size_t CountAt = 1;
constexpr std::size_t AuthorityAt = 2;
constexpr std::size_t AuthoritySize = 6;
constexpr std::size_t HeaderSize = AuthorityAt + AuthoritySize;
constexpr std::size_t SubAuthoritySize = 4;
constexpr std::size_t MaxSidSize = HeaderSize + MaxSubAuthorities * SubAuthoritySize;
constexpr unsigned BitsPerByte = 8;
constexpr unsigned BitsPerHexDigit = 4;
constexpr std::size_t HexAuthorityDigits = AuthoritySize * 2;
// 2^48 - 1, the largest value that six bytes hold.
constexpr std::uint64_t MaxAuthority = (std::uint64_t{1} << (AuthoritySize * BitsPerByte)) - 1;
constexpr std::uint64_t MaxDecimal = std::numeric_limits<std::uint32_t>::max();
constexpr unsigned Decimal = 10;
constexpr unsigned Hexadecimal = 16;
constexpr std::u16string_view Prefix = u"S-1-";
constexpr std::u16string_view HexDigits = u"0123456789ABCDEF";
constexpr std::size_t HexPrefixSize = 2;
// digits10 is 9 here, the digits that always fit; the largest value, 4294967295, has one more.
constexpr std::size_t MaxSubAuthorityDigits = std::numeric_limits<std::uint32_t>::digits10 + 1;
// The longest text: a hexadecimal authority and every sub-authority at its widest, each after a
// hyphen. Reserved at once, so that the text grows without copies.
constexpr std::size_t MaxSidTextSize =
    Prefix.size() + HexPrefixSize + HexAuthorityDigits + MaxSubAuthorities * (1 + MaxSubAuthorityDigits);

// A unit that is no digit gives 16, which is below neither base, so the one comparison in
// ParseNumber refuses strangers in both bases and letters in decimal.
unsigned DigitValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9') {
        return unsigned{unit} - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unsigned{unit} - u'a' + Decimal;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unsigned{unit} - u'A' + Decimal;
    }
    return Hexadecimal;
}

// A whole part of digits in `base` whose value is at most `limit`.
bool ParseNumber(std::u16string_view digits, unsigned base, std::uint64_t limit, std::uint64_t& value)
{
    if (digits.empty()) {
        return false;
    }
    value = 0;
    for (const char16_t unit : digits) {
        const auto digit = DigitValue(unit);
        if (digit >= base) {
            return false;
        }
        value = value * base + digit;
        // Checked after each digit, not at the end: the value carried into the next step is then
        // at most 2^48 - 1, and sixteen times that plus 15 still fits in 64 bits, so the product
        // cannot wrap.
        if (value > limit) {
            return false;
        }
    }
    return true;
}

// The identifier authority is decimal, or hexadecimal after "0x" when it does not fit in 32 bits.
bool ParseAuthority(std::u16string_view part, std::uint64_t& authority)
{
    // A small hexadecimal authority is taken too, so "S-1-0x5-18" gives the same bytes as
    // "S-1-5-18". A bare "0x" falls through to decimal and fails at the "x".
    if (part.size() > 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X')) {
        return ParseNumber(part.substr(2), Hexadecimal, MaxAuthority, authority);
    }
    return ParseNumber(part, Decimal, MaxDecimal, authority);
}

// The bytes start as zeros so that the count byte can simply be incremented. Between fields, size
// is 8 + 4 x that count.
struct SidBytes
{
    std::array<std::uint8_t, MaxSidSize> bytes{};
    std::size_t size = HeaderSize;
};

// The text's first field is the revision, the second the authority, the others the
// sub-authorities.
bool ReadPart(std::size_t index, std::u16string_view part, SidBytes& sid)
{
    std::uint64_t value = 0;
    if (index == 0) {
        if (!ParseNumber(part, Decimal, MaxDecimal, value) || value != Revision) {
            return false;
        }
        sid.bytes[RevisionAt] = Revision;
        return true;
    }
    if (index == 1) {
        if (!ParseAuthority(part, value)) {
            return false;
        }
        // Highest byte first: authority 5 becomes 00 00 00 00 00 05.
        for (std::size_t byte = 0; byte < AuthoritySize; ++byte) {
            sid.bytes[AuthorityAt + byte] =
                static_cast<std::uint8_t>(value >> ((AuthoritySize - 1 - byte) * BitsPerByte));
        }
        return true;
    }
    // The size test comes first, so a sixteenth sub-authority is refused before anything is
    // written past the 68 bytes.
    if (sid.size == MaxSidSize || !ParseNumber(part, Decimal, MaxDecimal, value)) {
        return false;
    }
    for (std::size_t byte = 0; byte < SubAuthoritySize; ++byte) {
        sid.bytes[sid.size + byte] = static_cast<std::uint8_t>(value >> (byte * BitsPerByte));
    }
    sid.size += SubAuthoritySize;
    ++sid.bytes[CountAt];
    return true;
}

bool Parse(std::u16string_view text, SidBytes& sid)
{
    if (text.size() < 2 || (text[0] != u'S' && text[0] != u's') || text[1] != u'-') {
        return false;
    }
    auto rest = text.substr(2);
    std::size_t index = 0;
    // "S-1-5-18" gives "1", "5" and "18" at indexes 0, 1 and 2. Without a further hyphen, find
    // returns npos and substr takes all that is left. A trailing or doubled hyphen makes an empty
    // field, which ParseNumber refuses.
    for (;; ++index) {
        const auto hyphen = rest.find(u'-');
        if (!ReadPart(index, rest.substr(0, hyphen), sid)) {
            return false;
        }
        if (hyphen == std::u16string_view::npos) {
            break;
        }
        rest.remove_prefix(hyphen + 1);
    }
    // Index is that of the last field read: "S-1" stops at 0 and is refused for want of an
    // authority, while "S-1-5", with no sub-authorities, passes.
    return index >= 1;
}

void AppendDecimal(std::u16string& text, std::uint64_t value)
{
    // Twenty characters hold the largest 64-bit value, so to_chars cannot run out of room and only
    // its end pointer is needed.
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(end - digits.data()));
    std::copy(digits.data(), end, text.begin() + static_cast<std::ptrdiff_t>(at));
}

void AppendHexAuthority(std::u16string& text, std::uint64_t authority)
{
    text += u"0x";
    // Writes all 12 digits, leading zeros included: 2^32 becomes 0x000100000000.
    for (std::size_t digit = HexAuthorityDigits; digit-- > 0;) {
        text.push_back(HexDigits[(authority >> (digit * BitsPerHexDigit)) % Hexadecimal]);
    }
}

std::uint64_t ReadAuthority(std::span<const std::uint8_t> sid)
{
    std::uint64_t authority = 0;
    for (std::size_t byte = 0; byte < AuthoritySize; ++byte) {
        authority = (authority << BitsPerByte) | sid[AuthorityAt + byte];
    }
    return authority;
}

std::uint32_t ReadSubAuthority(std::span<const std::uint8_t> sid, std::size_t index)
{
    std::uint32_t value = 0;
    // Starts at the last byte, the most significant one: 12 00 00 00 reads as 18.
    for (std::size_t byte = SubAuthoritySize; byte-- > 0;) {
        value = (value << BitsPerByte) | sid[HeaderSize + index * SubAuthoritySize + byte];
    }
    return value;
}

} // namespace

result_t StringToSid(std::u16string_view text, std::vector<std::uint8_t>& sid) noexcept
{
    SidBytes parsed;
    if (!Parse(text, parsed)) {
        return result::InvalidSid;
    }
    try {
        sid.assign(parsed.bytes.begin(), parsed.bytes.begin() + static_cast<std::ptrdiff_t>(parsed.size));
    } catch (const std::bad_alloc&) {
        return result::OutOfMemory;
    }
    return result::Ok;
}

result_t SidToString(std::span<const std::uint8_t> sid, std::u16string& text) noexcept
{
    if (sid.size() < HeaderSize) {
        return result::InvalidSid;
    }
    const std::size_t count = sid[CountAt];
    // The count comes from the input, so it is checked against the real length before any
    // sub-authority is read; a count of 2 needs 16 bytes.
    if (sid[RevisionAt] != Revision || count > MaxSubAuthorities ||
        sid.size() < HeaderSize + count * SubAuthoritySize) {
        return result::InvalidSid;
    }
    try {
        std::u16string formatted;
        formatted.reserve(MaxSidTextSize);
        formatted += Prefix;
        const auto authority = ReadAuthority(sid);
        if (authority <= MaxDecimal) {
            AppendDecimal(formatted, authority);
        } else {
            AppendHexAuthority(formatted, authority);
        }
        for (std::size_t index = 0; index < count; ++index) {
            formatted.push_back(u'-');
            AppendDecimal(formatted, ReadSubAuthority(sid, index));
        }
        // Moved in only when complete, so running out of memory earlier leaves the caller's text
        // as it was.
        text = std::move(formatted);
    } catch (const std::bad_alloc&) {
        return result::OutOfMemory;
    }
    return result::Ok;
}

} // namespace oxa::platform
