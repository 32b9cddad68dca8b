/*
 * Mixes whole four-byte words into the state, then the one to three bytes left over, then
 * scrambles the result. The arithmetic is unsigned and wraps modulo 2^32.
 */
#include "internal/helpers/recent_url_list/murmur_hash2.h"

#include <cstddef>

namespace wz::helpers {

namespace {

constexpr std::uint32_t Multiplier = 0x5BD1E995;
constexpr std::uint32_t Seed = 0xC70F6907;
constexpr std::uint32_t WordShift = 24;
constexpr std::uint32_t FirstFinalShift = 13;
constexpr std::uint32_t SecondFinalShift = 15;
constexpr std::size_t WordBytes = 4;
constexpr std::uint32_t BitsPerByte = 8;

std::uint32_t Byte(std::string_view bytes, std::size_t index) noexcept
{
    // Without the unsigned step, a byte from 0x80 up could sign-extend and set the upper bits of
    // the word.
    return static_cast<unsigned char>(bytes[index]);
}

} // namespace

std::uint32_t MurmurHash2(std::string_view bytes) noexcept
{
    // The length takes part modulo 2^32, as the 32-bit form defines it.
    std::uint32_t hash = Seed ^ static_cast<std::uint32_t>(bytes.size());
    std::size_t next = 0;
    // The subtraction cannot wrap, since next never passes the size. Ten bytes give words at 0 and
    // 4 and a tail of 2.
    for (; bytes.size() - next >= WordBytes; next += WordBytes) {
        std::uint32_t word = 0;
        for (std::size_t index = 0; index < WordBytes; ++index) {
            word |= Byte(bytes, next + index) << (BitsPerByte * index);
        }
        word *= Multiplier;
        word ^= word >> WordShift;
        word *= Multiplier;
        hash *= Multiplier;
        hash ^= word;
    }
    const std::size_t tail = bytes.size() - next;
    // An empty tail must skip the multiplication too, or the hash of whole-word inputs would
    // change.
    if (tail > 0) {
        for (std::size_t index = tail; index > 0; --index) {
            hash ^= Byte(bytes, next + index - 1) << (BitsPerByte * (index - 1));
        }
        hash *= Multiplier;
    }
    hash ^= hash >> FirstFinalShift;
    hash *= Multiplier;
    hash ^= hash >> SecondFinalShift;
    return hash;
}

} // namespace wz::helpers
