/*
 * Provides three routines behind plain addresses, and a lookup that finds them by module number
 * and routine ID. Both text routines decode 8-bit input through ReadUtf8, which asks
 * WellFormedSequence for one sequence at a time; the UTF-16 result is then stored through Store
 * and Grow, or compared. Arguments are checked first, and the decoding runs inside
 * oxa::AtBoundarySilently because building a std::u16string can throw while the routines are
 * noexcept. No state is kept between calls: a string's buffer belongs to the string and grows
 * through DrovanRoot.
 */
#include "host/drovan_routines.h"

#include "drovan/routines.h"
#include "drovan/string.h"
#include "drovan/types.h"
#include "host/drovan_root.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace wz::host {

namespace {

using ::drovan::error_t;
namespace error = ::drovan::error;

// What the comparison answers for texts that differ: the framework's "not matched".
constexpr auto TextsDiffer = static_cast<error_t>(0x8000004AU);

constexpr char16_t ReplacementCharacter = u'\uFFFD';
constexpr std::uint8_t FirstMultiByteLead = 0x80;
constexpr std::uint8_t ContinuationFirst = 0x80;
constexpr std::uint8_t ContinuationLast = 0xBF;
constexpr std::uint8_t ContinuationPayload = 0x3F;
constexpr unsigned ContinuationBits = 6;

// The lead bytes of well-formed UTF-8 sequences longer than one byte, with the range that the
// second byte must be in: the narrower ranges keep out overlong forms, surrogates and values above
// U+10FFFF. Every later byte is a plain continuation byte.
struct LeadRange
{
    std::uint8_t first;
    std::uint8_t last;
    // Bytes in the whole sequence, the lead included. It also decides how many bits of the lead
    // are payload.
    std::uint8_t length;
    std::uint8_t secondFirst;
    std::uint8_t secondLast;
};

// The rows do not overlap, so a lead byte matches one at most. 0x80 to 0xC1 and 0xF5 to 0xFF are
// in no row and therefore begin nothing.
constexpr std::array<LeadRange, 8> WellFormedLeads{{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

struct Sequence
{
    std::uint32_t codePoint;
    // 0 when the first byte begins no well-formed sequence.
    std::size_t length;
};

// `text` must not be empty, because its first byte is read unconditionally. Example: E2 82 AC
// matches the row E1..EC with length 3; the lead gives 0xE2 & 0x0F = 2, the next byte makes it (2
// << 6) | 0x02 = 0x82, and the last one (0x82 << 6) | 0x2C = 0x20AC.
Sequence WellFormedSequence(std::string_view text) noexcept
{
    // char may be signed; without the cast, bytes from 0x80 up could compare as negative numbers
    // and pass for ASCII.
    const auto byteAt = [text](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
    const std::uint8_t lead = byteAt(0);
    if (lead < FirstMultiByteLead) {
        return {lead, 1};
    }
    const auto* const range = std::find_if(WellFormedLeads.begin(), WellFormedLeads.end(),
                                           [lead](const LeadRange& r) { return lead >= r.first && lead <= r.last; });
    // The size test keeps the loop below inside the text. A sequence cut off by the end of the
    // text counts as malformed.
    if (range == WellFormedLeads.end() || text.size() < range->length) {
        return {0, 0};
    }
    // The lead byte carries 7 - length bits of the value.
    std::uint32_t codePoint = lead & (0x7FU >> range->length);
    for (std::size_t index = 1; index < range->length; ++index) {
        const std::uint8_t next = byteAt(index);
        // Only the second byte has a range that depends on the lead: ED A0 80 fails here because
        // 0xA0 is above 0x9F, while ED 9F BF passes as U+D7FF.
        const std::uint8_t low = index == 1 ? range->secondFirst : ContinuationFirst;
        const std::uint8_t high = index == 1 ? range->secondLast : ContinuationLast;
        if (next < low || next > high) {
            return {0, 0};
        }
        codePoint = (codePoint << ContinuationBits) | (next & ContinuationPayload);
    }
    return {codePoint, range->length};
}

// `text` read as UTF-8: every byte that belongs to no well-formed sequence stands as U+FFFD.
std::u16string ReadUtf8(std::string_view text)
{
    std::u16string units;
    // One unit per byte is enough: sequences of one to three bytes give one unit, four bytes give
    // two, and a malformed byte gives one.
    units.reserve(text.size());
    while (!text.empty()) {
        const Sequence sequence = WellFormedSequence(text);
        if (sequence.length == 0) {
            units.push_back(ReplacementCharacter);
            // Skipping just one byte lets reading resume at the very next one: E2 41 becomes
            // U+FFFD and "A", and a truncated E2 82 becomes two U+FFFD.
            text.remove_prefix(1);
            continue;
        }
        std::array<char16_t, 2> encoded{};
        // The call has filled the buffer and returned its unit count before append reads it. Two
        // units suffice, since the lead table admits nothing above U+10FFFF.
        units.append(encoded.data(), helpers::EncodeUtf16CodePoint(sequence.codePoint, encoded.data()));
        text.remove_prefix(sequence.length);
    }
    return units;
}

// Room for `count` characters, as cDrString16::Reserve makes it: exactly the first time, then
// half as much again. A failure leaves the string as it was.
error_t Grow(::drovan::cDrString16& string, std::uint32_t count) noexcept
{
    // For a count of 10 this gives 10 on an empty string and 15 on one that has a buffer. The sum
    // is made in 64 bits so that a large count cannot wrap.
    const std::uint64_t capacity = string.capacity == 0 ? count : std::uint64_t{count} + count / 2;
    const std::uint64_t bytes = (capacity + 1) * sizeof(char16_t);
    // The block includes one unit for the terminator, which capacity does not count. The largest
    // capacity that passes is 2147483646, so both narrowing casts below keep their value.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        return error::OutOfMemory;
    }
    void* block = nullptr;
    if (const error_t code = DrovanRoot::Instance().Realloc(&block, string.data, static_cast<std::uint32_t>(bytes));
        ::drovan::Failed(code)) {
        return code;
    }
    string.data = static_cast<char16_t*>(block);
    string.capacity = static_cast<std::uint32_t>(capacity);
    return error::Ok;
}

// `units` must number no more than 32 bits can hold; AssignTextWithCodePage ensures this by
// cutting to its 32-bit `maximum` first.
error_t Store(::drovan::cDrString16& string, std::u16string_view units) noexcept
{
    const auto count = static_cast<std::uint32_t>(units.size());
    // An empty text on a string without a buffer allocates nothing: data stays null and length
    // becomes 0.
    if (count > string.capacity) {
        if (const error_t code = Grow(string, count); ::drovan::Failed(code)) {
            return code;
        }
    }
    // An empty text keeps the buffer for the next one.
    if (string.data != nullptr) {
        std::copy(units.begin(), units.end(), string.data);
        string.data[count] = u'\0';
    }
    string.length = count;
    return error::Ok;
}

error_t AssignTextWithCodePage(::drovan::cDrString16* string, std::uint32_t offset, std::uint32_t maximum,
                               const void* text, std::uint32_t reserved, ::drovan::CodePage codePage) noexcept
{
    if (string == nullptr || text == nullptr || offset != 0 || reserved != 0) {
        return error::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&]() -> error_t {
        // The text is copied here before the string is touched, so `text` may even point into the
        // string's own buffer, which Store can move or overwrite.
        std::u16string units;
        switch (codePage) {
        case ::drovan::CodePage::Utf16:
            units = static_cast<const char16_t*>(text);
            break;
        case ::drovan::CodePage::Text8:
            units = ReadUtf8(static_cast<const char*>(text));
            break;
        default:
            return error::InvalidArgument;
        }
        // The limit counts UTF-16 units after decoding, not input bytes: E2 82 AC uses one of
        // them, a code point above U+FFFF two.
        if (units.size() > maximum) {
            units.resize(maximum);
        }
        return Store(*string, units);
    });
}

error_t InitDateTime(std::uint64_t* dateTime) noexcept
{
    if (dateTime == nullptr) {
        return error::InvalidArgument;
    }
    *dateTime = 0;
    return error::Ok;
}

error_t CompareText(const ::drovan::cDrString16* string, std::uint32_t offset, std::uint32_t maximum, const char* text,
                    std::uint32_t reserved, std::int32_t codePage, std::uint32_t reserved2,
                    std::uint32_t reserved3) noexcept
{
    if (string == nullptr || text == nullptr || offset != 0 || reserved != 0 || reserved2 != 0 || reserved3 != 0 ||
        codePage != ::drovan::CompareCodePage) {
        return error::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&]() -> error_t {
        const std::u16string read = ReadUtf8(text);
        // Both sides are cut before comparing, and substr accepts a limit beyond the end. With a
        // maximum of 3, "abcd" equals "abce", but "ab" and "abc" differ. Units are compared
        // exactly, so case matters.
        const std::u16string_view left = string->View().substr(0, maximum);
        const std::u16string_view right = std::u16string_view(read).substr(0, maximum);
        return left == right ? error::Ok : TextsDiffer;
    });
}

struct Export
{
    ::drovan::ExportedRoutine routine;
    void* address;
};

} // namespace

void* FindExportedRoutine(std::uint32_t moduleNumber, std::uint32_t routineId) noexcept
{
    // Going through the declared routine types makes the compiler check each signature; the cast
    // to void* below would accept any function pointer.
    const ::drovan::AssignTextWithCodePageRoutine assignText = &AssignTextWithCodePage;
    const ::drovan::InitDateTimeRoutine initDateTime = &InitDateTime;
    const ::drovan::CompareTextRoutine compareText = &CompareText;
    const std::array exports{
        Export{::drovan::AssignTextWithCodePageExport, std::bit_cast<void*>(assignText)},
        Export{::drovan::InitDateTimeExport, std::bit_cast<void*>(initDateTime)},
        Export{::drovan::CompareTextExport, std::bit_cast<void*>(compareText)},
    };
    const auto* const found = std::find_if(exports.begin(), exports.end(), [&](const Export& entry) {
        return entry.routine.moduleNumber == moduleNumber && entry.routine.routineId == routineId;
    });
    return found == exports.end() ? nullptr : found->address;
}

} // namespace wz::host
