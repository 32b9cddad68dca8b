// The form-post URL decoder on any bytes.
//
// Properties: the decoder gives what a plain reading of its rules gives, on every input; and any
// bytes written as escapes, with hex digits of either case, come back exactly.
#include "facade_desktop/common/http_transformer/url_encoding_transformer.h"
#include "fuzz/check.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t EscapeMark = '%';
constexpr std::size_t DigitCount = 2;
constexpr int HexBase = 16;
constexpr char LowerDigits[] = "0123456789abcdef";
constexpr char UpperDigits[] = "0123456789ABCDEF";
constexpr unsigned NibbleBits = 4;
constexpr std::uint8_t NibbleMask = 0x0F;

Bytes Decode(const Bytes& input)
{
    const oxa::bytes_t decoded = wz::http_transformer::UrlDecode(input.data(), input.data() + input.size(), {});
    return {decoded.begin(), decoded.end()};
}

// The rules read one at a time: a "%" with two hex digits after it is the byte they spell; "+" is
// a blank; every other byte, a lone "%" included, is itself.
Bytes Reference(const Bytes& input)
{
    Bytes output;
    for (std::size_t index = 0; index < input.size(); ++index) {
        if (input[index] == EscapeMark && index + DigitCount < input.size()) {
            const char digits[DigitCount] = {static_cast<char>(input[index + 1]), static_cast<char>(input[index + 2])};
            unsigned value = 0;
            const auto [end, error] = std::from_chars(digits, digits + DigitCount, value, HexBase);
            if (error == std::errc{} && end == digits + DigitCount) {
                output.push_back(static_cast<std::uint8_t>(value));
                index += DigitCount;
                continue;
            }
        }
        output.push_back(input[index] == '+' ? ' ' : input[index]);
    }
    return output;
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
    wz::fuzz::Require(Decode(input) == Reference(input), "the decoder follows its rules");
    wz::fuzz::Require(Decode(Escaped(data, size)) == input, "escaped bytes come back");
    return 0;
}
