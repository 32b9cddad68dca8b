#include "facade_desktop/common/http_transformer/url_encoding_transformer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <cstddef>
#include <optional>

namespace wz::http_transformer {
namespace {

constexpr std::uint8_t EscapeMark = '%';
constexpr std::uint8_t EncodedBlank = '+';
constexpr std::uint8_t Blank = ' ';
constexpr std::size_t EscapeLength = 3;
constexpr std::uint8_t DigitsPerByte = 16;
constexpr std::uint8_t FirstLetterValue = 10;

std::optional<std::uint8_t> HexDigit(std::uint8_t character)
{
    if (character >= '0' && character <= '9') {
        return static_cast<std::uint8_t>(character - '0');
    }
    if (character >= 'A' && character <= 'F') {
        return static_cast<std::uint8_t>(character - 'A' + FirstLetterValue);
    }
    if (character >= 'a' && character <= 'f') {
        return static_cast<std::uint8_t>(character - 'a' + FirstLetterValue);
    }
    return std::nullopt;
}

// The byte that the escape at `at` stands for, when two hex digits follow the "%".
std::optional<std::uint8_t> Unescape(const std::uint8_t* at, const std::uint8_t* end)
{
    if (static_cast<std::size_t>(end - at) < EscapeLength) {
        return std::nullopt;
    }
    const auto high = HexDigit(at[1]);
    const auto low = HexDigit(at[2]);
    if (!high || !low) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*high * DigitsPerByte + *low);
}

} // namespace

oxa::bytes_t UrlDecode(const std::uint8_t* begin, const std::uint8_t* end,
                       const oxa::Allocator<std::uint8_t>& allocator)
{
    // Decoding never lengthens the text: one block of the input's size is enough.
    oxa::bytes_t decoded(allocator, static_cast<oxa::bytes_t::size_type>(end - begin));
    for (const std::uint8_t* at = begin; at != end; ++at) {
        if (*at == EscapeMark) {
            if (const auto escaped = Unescape(at, end)) {
                decoded.push_back(*escaped);
                at += EscapeLength - 1;
                continue;
            }
        }
        decoded.push_back(*at == EncodedBlank ? Blank : *at);
    }
    return decoded;
}

UrlEncodingTransformer::UrlEncodingTransformer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t UrlEncodingTransformer::Transform(oxa::IObject* /*message*/, const oxa::bytes_t* input,
                                                oxa::bytes_t* output) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(input != nullptr && output != nullptr);
        *output = UrlDecode(input->begin(), input->end(), output->get_allocator());
    });
}

} // namespace wz::http_transformer
