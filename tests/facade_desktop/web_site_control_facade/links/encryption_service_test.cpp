// The block-page link token: what survives an encode and decode, what any change to a token does,
// and the keyed check value against the published SipHash-2-4 vectors.
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "internal/oxa/exception.h"
#include "oxa/string.h"
#include "tests/support/base64_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using wz::web_site_control::EncryptionService;
using wz::web_site_control::LinkData;

using wz::test::Base64;
constexpr std::string_view Alphabet = wz::test::Base64Alphabet;

// The key of the SipHash paper's test vectors: the bytes 0 to 15.
EncryptionService::Key CountingKey()
{
    EncryptionService::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i);
    }
    return key;
}

oxa::string8_t Text(std::string_view text)
{
    return oxa::string8_t(text);
}

struct RoundTrip
{
    const char* url;
    std::uint8_t isStrictProhibitedResource;
};

class TokenRoundTrip : public ::testing::TestWithParam<RoundTrip>
{};

TEST_P(TokenRoundTrip, GivesBackTheUrlAndTheFlag)
{
    const EncryptionService service(CountingKey());
    const LinkData data{Text(GetParam().url), GetParam().isStrictProhibitedResource};

    const oxa::string8_t token = service.Encode(data);
    const LinkData decoded = service.Decode(token);

    EXPECT_EQ(std::string(decoded.url.view()), GetParam().url);
    EXPECT_EQ(decoded.isStrictProhibitedResource, GetParam().isStrictProhibitedResource);
    EXPECT_EQ(token.view().find_first_not_of(Alphabet), std::string_view::npos) << token.view();
}

INSTANTIATE_TEST_SUITE_P(Urls, TokenRoundTrip,
                         ::testing::Values(RoundTrip{"http://prohibited.example.com/", 0},
                                           RoundTrip{"http://prohibited.example.com/", 1},
                                           RoundTrip{"http://user@prohibited.example.com/a@b?c=@", 1},
                                           RoundTrip{"http://prohibited.example.com/\xE6\x97\xA5", 0},
                                           RoundTrip{"", 1}));

// A flag byte other than 0 and 1 still reads as strict.
TEST(Token, AnyNonZeroFlagIsStrict)
{
    const EncryptionService service(CountingKey());
    EXPECT_EQ(service.Decode(service.Encode({Text("http://a.example.com/"), 7})).isStrictProhibitedResource, 1);
}

TEST(Token, OneChangedCharacterAnywhereFails)
{
    const EncryptionService service(CountingKey());
    const std::string token(service.Encode({Text("http://prohibited.example.com/a@b"), 1}).view());

    for (std::size_t at = 0; at < token.size(); ++at) {
        for (const char replacement : {'A', 'B', 'f', '+'}) {
            if (token[at] == replacement) {
                continue;
            }
            std::string changed = token;
            changed[at] = replacement;
            EXPECT_ANY_THROW(service.Decode(Text(changed))) << changed;
        }
    }
}

// The decoded form of a token: T, the separator and the check value.
std::string Plain(std::string_view text, std::string_view checkValue)
{
    std::string plain(text);
    plain += '@';
    plain += checkValue;
    return plain;
}

// A change in either part of the decoded text, with the rest left as it was.
TEST(Token, AChangedUrlFlagOrCheckValueFails)
{
    const EncryptionService service(CountingKey());
    const std::string text = "http://prohibited.example.com/1";
    const std::string checkValue(service.ComputeTokenCheckValue(Text(text)).view());
    ASSERT_NO_THROW(service.Decode(Text(Base64(Plain(text, checkValue)))));

    std::string lastDigitChanged = checkValue;
    lastDigitChanged.back() = lastDigitChanged.back() == '9' ? '0' : static_cast<char>(lastDigitChanged.back() + 1);
    struct Parts
    {
        std::string text;
        std::string checkValue;
    };
    for (const Parts& changed :
         {Parts{"http://prohibited.example.org/1", checkValue}, Parts{"http://prohibited.example.com/0", checkValue},
          Parts{text, lastDigitChanged}, Parts{text, "0" + checkValue}, Parts{text, checkValue + "0"}, Parts{text, ""},
          Parts{Plain(text, checkValue), checkValue}}) {
        const std::string plain = Plain(changed.text, changed.checkValue);
        EXPECT_THROW(service.Decode(Text(Base64(plain))), oxa::CheckFailedException) << plain;
    }
}

TEST(Token, TextWithoutSeparatorFails)
{
    const EncryptionService service(CountingKey());
    for (const char* text : {"", "http://prohibited.example.com/1", "6754548778392356773"}) {
        EXPECT_THROW(service.Decode(Text(Base64(text))), oxa::CheckFailedException) << text;
    }
}

// No token of the service has an empty text, even with a check value that fits it.
TEST(Token, AnEmptyTextFails)
{
    const EncryptionService service(CountingKey());
    const std::string checkValue(service.ComputeTokenCheckValue(Text("")).view());

    EXPECT_THROW(service.Decode(Text(Base64(Plain("", checkValue)))), oxa::CheckFailedException);
}

// Each text has one token: padding, stray characters, a lone last character and unused bits set
// in the last character are all refused.
TEST(Token, OnlyTheServicesOwnSpellingDecodes)
{
    const EncryptionService service(CountingKey());
    // A token whose last group holds two characters, so that padding would be "==".
    std::string token;
    for (std::string url = "http://prohibited.example.com/"; token.size() % 4 != 2; url += 'a') {
        token = std::string(service.Encode({Text(url), 0}).view());
    }
    std::string unusedBitsSet = token;
    unusedBitsSet.back() = Alphabet[Alphabet.find(token.back()) | 1U];

    for (const std::string& other : {token + "==", token + "=", token + "AAA", token + " ", "-" + token.substr(1),
                                     token.substr(0, 4) + "_" + token.substr(5), unusedBitsSet}) {
        EXPECT_THROW(service.Decode(Text(other)), oxa::RuntimeError) << other;
    }
    EXPECT_NO_THROW(service.Decode(Text(token)));
}

TEST(Token, ATokenOfAnotherKeyFails)
{
    EncryptionService::Key otherKey = CountingKey();
    otherKey[15] ^= 1U;
    const EncryptionService service(CountingKey());
    const EncryptionService other(otherKey);
    const EncryptionService random;
    const EncryptionService otherRandom;
    const LinkData data{Text("http://prohibited.example.com/"), 1};

    EXPECT_THROW(service.Decode(other.Encode(data)), oxa::CheckFailedException);
    EXPECT_THROW(random.Decode(otherRandom.Encode(data)), oxa::CheckFailedException);
    EXPECT_THROW(random.Decode(service.Encode(data)), oxa::CheckFailedException);
    EXPECT_EQ(std::string(random.Decode(random.Encode(data)).url.view()), "http://prohibited.example.com/");
}

struct Vector
{
    std::size_t length;
    std::uint64_t hash;
};

class SipHashVectors : public ::testing::TestWithParam<Vector>
{};

// The paper's vectors: under the key 00..0f, the message of the bytes 00, 01, 02, ... of each length.
TEST_P(SipHashVectors, TheCheckValueIsTheKeyedHashInDecimal)
{
    std::string message;
    for (std::size_t i = 0; i < GetParam().length; ++i) {
        message += static_cast<char>(i);
    }
    const EncryptionService service(CountingKey());

    EXPECT_EQ(std::string(service.ComputeTokenCheckValue(Text(message)).view()), std::to_string(GetParam().hash));
}

INSTANTIATE_TEST_SUITE_P(Paper, SipHashVectors,
                         ::testing::Values(Vector{0, 0x726fdb47dd0e0e31ULL}, Vector{1, 0x74f839c593dc67fdULL},
                                           Vector{7, 0xab0200f58b01d137ULL}, Vector{8, 0x93f5f5799a932462ULL},
                                           Vector{15, 0xa129ca6149be45e5ULL}, Vector{63, 0x958a324ceb064572ULL}));

TEST(SipHash, AbcUnderTheCountingKey)
{
    const EncryptionService service(CountingKey());
    EXPECT_EQ(std::string(service.ComputeTokenCheckValue(Text("abc")).view()), "6754548778392356773");
}

} // namespace
