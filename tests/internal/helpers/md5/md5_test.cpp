/*
 * Compares Md5 with known digests, fed whole, in pieces and byte by byte, and checks that an
 * object can be used again after Final. Vectors() supplies messages with their expected digests in
 * hexadecimal, BytesOf turns a message into the bytes for Update, and Hex turns the result of
 * Final into comparable text. The lengths are chosen around the 64-byte block, where buffering and
 * padding change course.
 */
#include "internal/helpers/md5/md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using wz::helpers::Md5;

// Writes the high half of each byte first, in lower case as the expected digests are: 0xd4 becomes
// "d4".
std::string Hex(const Md5::Digest& digest)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : digest) {
        text += Digits[byte >> 4U];
        text += Digits[byte & 0xFU];
    }
    return text;
}

std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    // Each char is converted to an unsigned byte, so values above 127 keep their bit pattern even
    // where char is signed.
    return {text.begin(), text.end()};
}

struct Vector
{
    std::string message;
    const char* digest;
};

// The test suite of RFC 1321, and lengths around the padding's edges (bytes 0, 1, 2, ... mod 251).
std::vector<Vector> Vectors()
{
    std::vector<Vector> vectors{
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Padding adds one byte and an 8-byte length. 55 + 1 + 8 = 64 just fills a block, while 56
    // needs a second one; 119 and 120 are the same edge one block later. 63, 64, 65 and 128 lie
    // around full blocks.
    const std::vector<std::pair<std::size_t, const char*>> edges{
        {55, "6912ee65fff2d9f9ce2508cddf8bcda0"},  {56, "51fdd1acda72405dfdfa03fcb85896d7"},
        {63, "48a6295221902e8e0938f773a7185e72"},  {64, "b2d3f56bc197fd985d5965079b5e7148"},
        {65, "8bd7053801c768420faf816fadba971c"},  {119, "1c772251899a7ff007400b888d6b2042"},
        {120, "b7ba1efc6022e9ed272f00b8831e26e6"}, {128, "37eff01866ba3f538421b30b7cbefcac"},
    };
    for (const auto& [length, digest] : edges) {
        std::string message;
        for (std::size_t index = 0; index < length; ++index) {
            // Appended one by one because the message contains zero bytes, which a C string would
            // end at.
            message += static_cast<char>(index % 251);
        }
        vectors.push_back({message, digest});
    }
    return vectors;
}

TEST(Md5, MatchesTheReferenceDigestsFedWhole)
{
    for (const auto& [message, digest] : Vectors()) {
        Md5 md5;
        md5.Update(BytesOf(message));
        EXPECT_EQ(Hex(md5.Final()), digest) << message.size() << " bytes";
    }
}

TEST(Md5, GivesTheSameDigestWhereverThePiecesSplit)
{
    for (const auto& [message, digest] : Vectors()) {
        const auto messageBytes = BytesOf(message);
        // A view into `messageBytes`, which therefore has to be a named variable that outlives it.
        const std::span<const std::uint8_t> bytes(messageBytes);
        for (std::size_t first = 0; first <= bytes.size(); ++first) {
            // Every first split is tried, the second only in steps of 7 to limit the work. Equal
            // split points give empty pieces, which must not alter the digest.
            for (std::size_t second = first; second <= bytes.size(); second += 7) {
                Md5 md5;
                md5.Update(bytes.subspan(0, first));
                md5.Update(bytes.subspan(first, second - first));
                md5.Update({});
                md5.Update(bytes.subspan(second));
                ASSERT_EQ(Hex(md5.Final()), digest) << message.size() << " bytes split at " << first << ", " << second;
            }
        }
        Md5 byByte;
        for (const auto byte : bytes) {
            byByte.Update({&byte, 1});
        }
        EXPECT_EQ(Hex(byByte.Final()), digest) << message.size() << " bytes, one by one";
    }
}

TEST(Md5, CountsLongMessagesAndStartsAnewAfterFinal)
{
    const std::string thousand(1000, 'a');
    Md5 md5;
    // A million bytes in all. A piece of 1000 is 15 blocks and 40 bytes, so the pieces keep
    // starting at changing places within a block.
    for (int piece = 0; piece < 1000; ++piece) {
        md5.Update(BytesOf(thousand));
    }
    EXPECT_EQ(Hex(md5.Final()), "7707d6ae4e027c70eea2a935c2296f21");

    md5.Update(BytesOf("abc"));
    EXPECT_EQ(Hex(md5.Final()), "900150983cd24fb0d6963f7d28e17f72");
    // Nothing was fed since the last Final, so this is the digest of the empty message, the first
    // entry of Vectors().
    EXPECT_EQ(Hex(md5.Final()), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
