// The hash of the URL maps: 32-bit MurmurHash2 with its seed, worked out from the algorithm's
// definition for every tail length, for a URL, and for bytes above 0x7F, which must count as
// unsigned.
#include "internal/helpers/recent_url_list/murmur_hash2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

struct Known
{
    std::string_view bytes;
    std::uint32_t hash;
};

constexpr Known KnownHashes[] = {
    {std::string_view(""), 0xEDD39288},
    {std::string_view("a"), 0x8129EEEE},
    {std::string_view("ab"), 0xA73301B9},
    {std::string_view("abc"), 0xC7BBDBB5},
    {std::string_view("abcd"), 0x2FF70F61},
    {std::string_view("http://malware.example.com/"), 0xDAC014E4},
    {std::string_view("\xFF\x80\x00\x01x", 5), 0x002C753A},
};

TEST(MurmurHash2, GivesTheValuesOfItsDefinition)
{
    for (const auto& [bytes, hash] : KnownHashes) {
        EXPECT_EQ(wz::helpers::MurmurHash2(bytes), hash) << "for " << bytes.size() << " bytes";
    }
}

} // namespace
