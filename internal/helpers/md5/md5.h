// The MD5 digest (RFC 1321) of bytes fed in pieces: Update as often as needed, then Final. Used
// for identifying digests, not for security. One thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wz::helpers {

class Md5
{
public:
    using Digest = std::array<std::uint8_t, 16>;

    void Update(std::span<const std::uint8_t> bytes) noexcept;
    // The digest of everything fed since construction or the last Final; the object then starts
    // a new digest.
    Digest Final() noexcept;

private:
    static constexpr std::size_t BlockSize = 64;

    void Transform(const std::uint8_t* block) noexcept;

    std::array<std::uint32_t, 4> m_state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    // Bytes fed so far; the length counts modulo 2^64 bits.
    std::uint64_t m_length = 0;
    std::array<std::uint8_t, BlockSize> m_pending{};
};

} // namespace wz::helpers
