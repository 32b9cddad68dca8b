/*
 * Encode and Decode are mirror images over one text, the URL plus a flag character. Encode
 * computes the keyed SipHash of that text, appends it after the separator and wraps the whole in
 * base64. Decode unwraps, splits at the last separator, computes the hash again and compares
 * before it reads the flag or URL. The key is the one piece of state, and both directions go
 * through ComputeTokenCheckValue, so a change to the format must be made on both sides.
 */
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"

#include "internal/oxa/exception.h"
#include "internal/platform/random.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz::web_site_control {
namespace {

constexpr char Separator = '@';
constexpr char StrictFlag = '1';
constexpr char NotStrictFlag = '0';

// SipHash-2-4: two compression rounds per 8-byte word, four finalization rounds.
constexpr int CompressionRounds = 2;
constexpr int FinalizationRounds = 4;
constexpr std::size_t WordSize = 8;
// SipHash defines these four starting words. A mistyped one would go unnoticed in a round trip,
// since Encode and Decode share the function, but the result would no longer be SipHash.
constexpr std::uint64_t InitialV0 = 0x736f6d6570736575ULL;
constexpr std::uint64_t InitialV1 = 0x646f72616e646f6dULL;
constexpr std::uint64_t InitialV2 = 0x6c7967656e657261ULL;
constexpr std::uint64_t InitialV3 = 0x7465646279746573ULL;
constexpr std::uint64_t FinalizationMark = 0xff;
constexpr int LengthShift = 56;
constexpr int BitsPerByte = 8;

// The first bytes of `bytes`, at most a word's, as a little-endian number.
std::uint64_t LittleEndianWord(std::string_view bytes) noexcept
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size() && i < WordSize; ++i) {
        // The cast to unsigned char comes first because a signed char of 0x80 or more would widen
        // with ones and overwrite the higher bytes. "AB" gives 0x4241, and an empty view gives 0.
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (BitsPerByte * i);
    }
    return word;
}

struct SipState
{
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    void Rounds(int count) noexcept
    {
        for (int round = 0; round < count; ++round) {
            v0 += v1;
            v1 = std::rotl(v1, 13);
            v1 ^= v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = std::rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = std::rotl(v1, 17);
            v1 ^= v2;
            v2 = std::rotl(v2, 32);
        }
    }

    void Absorb(std::uint64_t word) noexcept
    {
        // SipHash mixes the word in on both sides of the rounds, so this order matters.
        v3 ^= word;
        Rounds(CompressionRounds);
        v0 ^= word;
    }
};

std::uint64_t SipHash24(const EncryptionService::Key& key, std::string_view text) noexcept
{
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
    for (std::size_t i = 0; i < WordSize; ++i) {
        // Key bytes 0 to 7 form k0 and 8 to 15 form k1, lowest byte first whatever the machine's
        // byte order.
        k0 |= static_cast<std::uint64_t>(key[i]) << (BitsPerByte * i);
        k1 |= static_cast<std::uint64_t>(key[WordSize + i]) << (BitsPerByte * i);
    }
    SipState state{k0 ^ InitialV0, k1 ^ InitialV1, k0 ^ InitialV2, k1 ^ InitialV3};

    // For 12 bytes of text, whole is 8: one full word is absorbed, then a last word with the
    // remaining 4 bytes and 12 in its top byte. A last word is absorbed even when no bytes remain.
    const std::size_t whole = text.size() - text.size() % WordSize;
    for (std::size_t at = 0; at < whole; at += WordSize) {
        state.Absorb(LittleEndianWord(text.substr(at, WordSize)));
    }
    // The length's low byte tops the last word, over the bytes that fill no whole word.
    state.Absorb(static_cast<std::uint64_t>(text.size()) << LengthShift | LittleEndianWord(text.substr(whole)));

    state.v2 ^= FinalizationMark;
    state.Rounds(FinalizationRounds);
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

// Base64 with the standard alphabet and no padding. Each text has exactly one form: the decoder
// refuses a length that leaves a lone character and a last character with bits that no byte
// uses, so no changed character goes unnoticed.
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t BitsPerCharacter = 6;
constexpr std::uint32_t CharacterMask = 0x3F;
constexpr std::uint32_t ByteMask = 0xFF;
constexpr std::size_t GroupBytes = 3;
constexpr std::size_t GroupCharacters = 4;
constexpr int NotInAlphabet = -1;

std::string Base64Encode(std::string_view text)
{
    std::string encoded;
    encoded.reserve((text.size() * GroupCharacters + GroupBytes - 1) / GroupBytes);
    std::uint32_t bits = 0;
    std::size_t pending = 0;
    for (const char character : text) {
        // Old bits may run off the top of this 32-bit number without harm. At most 4 are still
        // pending when a byte arrives, so no more than 12 are ever needed.
        bits = (bits << BitsPerByte) | static_cast<unsigned char>(character);
        pending += BitsPerByte;
        while (pending >= BitsPerCharacter) {
            pending -= BitsPerCharacter;
            encoded += Alphabet[(bits >> pending) & CharacterMask];
        }
    }
    if (pending > 0) {
        // Left-over bits are moved up and filled with zeros: the byte 0x41 gives 010000 and then
        // 01 plus 0000, which is "QQ".
        encoded += Alphabet[(bits << (BitsPerCharacter - pending)) & CharacterMask];
    }
    return encoded;
}

constexpr std::array<int, 256> DecodingTable()
{
    std::array<int, 256> table{};
    // Zero cannot mark a missing character, because it is the value of 'A'.
    table.fill(NotInAlphabet);
    for (std::size_t value = 0; value < Alphabet.size(); ++value) {
        table[static_cast<unsigned char>(Alphabet[value])] = static_cast<int>(value);
    }
    return table;
}

constexpr std::array<int, 256> Decoding = DecodingTable();

std::string Base64Decode(std::string_view token)
{
    if (token.size() % GroupCharacters == 1) {
        throw oxa::RuntimeError(u"Invalid base64 length");
    }
    std::string decoded;
    decoded.reserve(token.size() * GroupBytes / GroupCharacters);
    std::uint32_t bits = 0;
    std::size_t pending = 0;
    for (const char character : token) {
        const int value = Decoding[static_cast<unsigned char>(character)];
        if (value == NotInAlphabet) {
            throw oxa::RuntimeError(u"Invalid base64 character");
        }
        bits = (bits << BitsPerCharacter) | static_cast<std::uint32_t>(value);
        pending += BitsPerCharacter;
        // One test is enough where the encoder loops: a character adds 6 bits to at most 6
        // pending, so no more than one byte is ready at a time.
        if (pending >= BitsPerByte) {
            pending -= BitsPerByte;
            decoded += static_cast<char>((bits >> pending) & ByteMask);
        }
    }
    // After "QQ" the 4 pending bits are 0000 and the text is accepted. "QR" would yield the same
    // byte but leaves 0001, so it is refused.
    if ((bits & ((1U << pending) - 1U)) != 0) {
        throw oxa::RuntimeError(u"Invalid base64 padding bits");
    }
    return decoded;
}

// Takes as long for every received text of one length, so that the time of a refusal tells
// nothing about how much of the check value was right.
bool SameCheckValue(std::string_view received, std::string_view expected) noexcept
{
    // Differing lengths leave a bit set here that nothing later clears, so a correct beginning of
    // the check value is not enough.
    std::size_t difference = received.size() ^ expected.size();
    for (std::size_t i = 0; i < received.size(); ++i) {
        const char wanted = i < expected.size() ? expected[i] : '\0';
        difference |= static_cast<unsigned char>(received[i] ^ wanted);
    }
    return difference == 0;
}

} // namespace

EncryptionService::EncryptionService() : m_key{}
{
    oxa::CheckResult(oxa::platform::FillRandomBytes(m_key));
}

// Services built from equal keys accept each other's tokens.
EncryptionService::EncryptionService(const Key& key) noexcept : m_key(key)
{}

oxa::string8_t EncryptionService::Encode(const LinkData& data) const
{
    oxa::string8_t text = data.url;
    text += data.isStrictProhibitedResource != 0 ? StrictFlag : NotStrictFlag;
    // Computed before the separator is added, so it covers the URL and flag exactly as Decode cuts
    // them out again.
    const oxa::string8_t checkValue = ComputeTokenCheckValue(text);
    text += Separator;
    text += checkValue;
    return oxa::string8_t(Base64Encode(text.view()));
}

LinkData EncryptionService::Decode(const oxa::string8_t& token) const
{
    const std::string decoded = Base64Decode(token.view());
    const std::size_t separator = decoded.rfind(Separator);
    if (separator == std::string::npos) {
        throw oxa::CheckFailedException();
    }
    const std::string_view text = std::string_view(decoded).substr(0, separator);
    // No token of ours has an empty text: it always ends with its flag.
    if (text.empty()) {
        throw oxa::CheckFailedException();
    }
    const oxa::string8_t expected = ComputeTokenCheckValue(oxa::string8_t(text));
    // The digits are compared as text, so an added leading zero is refused. If the separator is
    // the last character, the received part is empty and fails on its length.
    if (!SameCheckValue(std::string_view(decoded).substr(separator + 1), expected.view())) {
        throw oxa::CheckFailedException();
    }
    LinkData data;
    data.isStrictProhibitedResource = text.back() == StrictFlag ? 1 : 0;
    data.url = oxa::string8_t(text.substr(0, text.size() - 1));
    return data;
}

oxa::string8_t EncryptionService::ComputeTokenCheckValue(const oxa::string8_t& text) const
{
    // The largest 64-bit number has 20 digits.
    std::array<char, 20> digits{};
    // The buffer fits the longest result, so the conversion cannot run out of room and its error
    // code needs no test.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), SipHash24(m_key, text.view()));
    return oxa::string8_t(digits.data(), static_cast<oxa::string8_t::size_type>(written.ptr - digits.data()));
}

} // namespace wz::web_site_control
