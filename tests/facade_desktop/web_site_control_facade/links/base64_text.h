// Plain base64 without padding, written out for the tests, so that they can make tokens that the
// service would never make.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wz::test {

inline constexpr std::string_view Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline std::string Base64(std::string_view text)
{
    std::string encoded;
    std::uint32_t bits = 0;
    unsigned pending = 0;
    for (const char character : text) {
        bits = (bits << 8U) | static_cast<unsigned char>(character);
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            encoded += Base64Alphabet[(bits >> pending) & 0x3FU];
        }
    }
    if (pending > 0) {
        encoded += Base64Alphabet[(bits << (6 - pending)) & 0x3FU];
    }
    return encoded;
}

} // namespace wz::test
