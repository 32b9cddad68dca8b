#include "internal/helpers/md5/md5.h"

#include <algorithm>
#include <bit>

namespace wz::helpers {
namespace {

constexpr std::size_t LengthSize = 8;
constexpr std::uint8_t PaddingStart = 0x80;
constexpr unsigned BitsPerByte = 8;
constexpr std::size_t WordSize = 4;
constexpr std::size_t WordsPerBlock = 16;
constexpr std::size_t StepsPerRound = 16;

// The sine table: one constant per step, four rounds of sixteen steps.
constexpr std::array<std::uint32_t, 64> Sines{
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};
// Four rotations per round, used in turn.
constexpr std::array<int, 16> Rotations{7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

std::uint32_t LoadLittleEndian(const std::uint8_t* bytes) noexcept
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8U | std::uint32_t{bytes[2]} << 16U |
           std::uint32_t{bytes[3]} << 24U;
}

} // namespace

void Md5::Update(std::span<const std::uint8_t> bytes) noexcept
{
    auto used = static_cast<std::size_t>(m_length % BlockSize);
    m_length += bytes.size();
    if (used > 0) {
        const auto taken = std::min(BlockSize - used, bytes.size());
        std::copy_n(bytes.begin(), taken, m_pending.begin() + static_cast<std::ptrdiff_t>(used));
        bytes = bytes.subspan(taken);
        used += taken;
        if (used < BlockSize) {
            return;
        }
        Transform(m_pending.data());
    }
    for (; bytes.size() >= BlockSize; bytes = bytes.subspan(BlockSize)) {
        Transform(bytes.data());
    }
    std::copy(bytes.begin(), bytes.end(), m_pending.begin());
}

Md5::Digest Md5::Final() noexcept
{
    const std::uint64_t bitLength = m_length * BitsPerByte;
    // A 0x80 byte, zeros up to 8 bytes short of a block's end, then the bit length.
    std::array<std::uint8_t, BlockSize> padding{PaddingStart};
    const auto used = static_cast<std::size_t>(m_length % BlockSize);
    const auto padLength = (used < BlockSize - LengthSize ? BlockSize - LengthSize : 2 * BlockSize - LengthSize) - used;
    Update(std::span(padding.data(), padLength));
    std::array<std::uint8_t, LengthSize> length{};
    for (std::size_t index = 0; index < LengthSize; ++index) {
        length[index] = static_cast<std::uint8_t>(bitLength >> (BitsPerByte * index));
    }
    Update(length);

    Digest digest{};
    for (std::size_t word = 0; word < m_state.size(); ++word) {
        for (std::size_t byte = 0; byte < WordSize; ++byte) {
            digest[word * WordSize + byte] = static_cast<std::uint8_t>(m_state[word] >> (BitsPerByte * byte));
        }
    }
    *this = Md5{};
    return digest;
}

void Md5::Transform(const std::uint8_t* block) noexcept
{
    std::array<std::uint32_t, WordsPerBlock> words{};
    for (std::size_t index = 0; index < words.size(); ++index) {
        words[index] = LoadLittleEndian(block + WordSize * index);
    }

    auto [a, b, c, d] = m_state;
    for (std::size_t step = 0; step < Sines.size(); ++step) {
        const auto round = step / StepsPerRound;
        std::uint32_t mixed = 0;
        std::size_t word = 0;
        switch (round) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            mixed = (d & b) | (~d & c);
            word = (5 * step + 1) % WordsPerBlock;
            break;
        case 2:
            mixed = b ^ c ^ d;
            word = (3 * step + 5) % WordsPerBlock;
            break;
        default:
            mixed = c ^ (b | ~d);
            word = (7 * step) % WordsPerBlock;
            break;
        }
        const auto sum = a + mixed + Sines[step] + words[word];
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, Rotations[round * WordSize + step % WordSize]);
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

} // namespace wz::helpers
