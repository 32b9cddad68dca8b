// Plain base64 without padding, written out for the tests, so that they can read tokens and make
// ones that the module would never make.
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

// The bytes of `text`, which holds only characters of the alphabet.
inline std::string FromBase64(std::string_view text)
{
    std::string decoded;
    std::uint32_t bits = 0;
    unsigned pending = 0;
    for (const char character : text) {
        bits = (bits << 6U) | static_cast<std::uint32_t>(Base64Alphabet.find(character));
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            decoded += static_cast<char>((bits >> pending) & 0xFFU);
        }
    }
    return decoded;
}

} // namespace wz::test
