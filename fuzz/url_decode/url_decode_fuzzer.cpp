// The form-post URL decoder on any bytes.
//
// Properties: the result is never longer than the input; bytes other than "%" and "+" pass
// unchanged, and "+" becomes a blank; a "%" that begins no escape stays; and any bytes written as
// escapes, with hex digits of either case, come back exactly.
#include "facade_desktop/common/http_transformer/url_encoding_transformer.h"
#include "fuzz/check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t EscapeMark = '%';
constexpr std::uint8_t EncodedBlank = '+';
constexpr std::uint8_t Blank = ' ';
// Stands in for "%" so that no escape begins.
constexpr std::uint8_t NoEscape = 'x';
constexpr char LowerDigits[] = "0123456789abcdef";
constexpr char UpperDigits[] = "0123456789ABCDEF";
constexpr unsigned NibbleBits = 4;
constexpr std::uint8_t NibbleMask = 0x0F;

Bytes Decode(const Bytes& input)
{
    const oxa::bytes_t decoded = wz::http_transformer::UrlDecode(input.data(), input.data() + input.size(), {});
    return {decoded.begin(), decoded.end()};
}

// Every byte as an escape; the bits of the byte after it choose each digit's case.
Bytes Escaped(const std::uint8_t* data, std::size_t size)
{
    Bytes escaped;
    for (std::size_t index = 0; index < size; ++index) {
        const std::uint8_t caseBits = index + 1 < size ? data[index + 1] : 0;
        const char* high = (caseBits & 1U) != 0 ? UpperDigits : LowerDigits;
        const char* low = (caseBits & 2U) != 0 ? UpperDigits : LowerDigits;
        escaped.push_back(EscapeMark);
        escaped.push_back(static_cast<std::uint8_t>(high[data[index] >> NibbleBits]));
        escaped.push_back(static_cast<std::uint8_t>(low[data[index] & NibbleMask]));
    }
    return escaped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    wz::fuzz::Require(Decode(input).size() <= input.size(), "decoding never lengthens");

    Bytes plain = input;
    std::ranges::replace(plain, EscapeMark, NoEscape);
    Bytes blanks = plain;
    std::ranges::replace(blanks, EncodedBlank, Blank);
    wz::fuzz::Require(Decode(plain) == blanks, "without escapes only \"+\" changes");

    // A "%" with one digit at the very end, and one before a byte that is no digit.
    Bytes atTheEnd = plain;
    atTheEnd.insert(atTheEnd.end(), {EscapeMark, '4'});
    Bytes atTheEndDecoded = blanks;
    atTheEndDecoded.insert(atTheEndDecoded.end(), {EscapeMark, '4'});
    wz::fuzz::Require(Decode(atTheEnd) == atTheEndDecoded, "a \"%\" and one digit at the end stay");
    Bytes beforeNoDigit{EscapeMark, 'g'};
    beforeNoDigit.insert(beforeNoDigit.end(), plain.begin(), plain.end());
    Bytes beforeNoDigitDecoded{EscapeMark, 'g'};
    beforeNoDigitDecoded.insert(beforeNoDigitDecoded.end(), blanks.begin(), blanks.end());
    wz::fuzz::Require(Decode(beforeNoDigit) == beforeNoDigitDecoded, "a \"%\" before a non-digit stays");

    wz::fuzz::Require(Decode(Escaped(data, size)) == input, "escaped bytes come back");
    return 0;
}
