// The records of a cloud URL lookup: what a caller asks the statistics client about URLs and what
// comes back, one answer per URL. Plain values; their descriptors travel with them in holders.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace webnetstat {

struct WebNetStatRequestBase
{
    static constexpr oxa::type_id_t TypeId = 0x7D8E94DB;

    // The request profile; lookups of this module always send 0.
    std::uint8_t profileId = 0;
};

// One URL, asked synchronously. The base record is a member, first, so that the record keeps a
// standard layout.
struct WebNetStatURLRequest
{
    static constexpr oxa::type_id_t TypeId = 0x23D06C00;

    WebNetStatRequestBase base;
    oxa::string8_t parentUrl;
    oxa::string8_t url;
};

// Several URLs found on one page, asked asynchronously.
struct WebNetStatURLsRequest
{
    static constexpr oxa::type_id_t TypeId = 0xB7658B07;

    WebNetStatRequestBase base;
    // The page the URLs were found on.
    oxa::string8_t parentUrl;
    oxa::types::vector_t<oxa::string8_t> urls;
};

struct WebNetStatContext
{
    static constexpr oxa::type_id_t TypeId = 0x36FC0035;
    static constexpr std::uint64_t NoContext = 0xFFFFFFFFFFFFFFFF;

    std::uint64_t context = NoContext;
};

// The cloud's rating colour.
namespace rating_color {
inline constexpr std::uint32_t Bad = 1;
// No cloud data: also a local URL, a failed lookup and cloud verdict 0.
inline constexpr std::uint32_t NoData = 2;
inline constexpr std::uint32_t Good = 3;
inline constexpr std::uint32_t NotSet = 255;
} // namespace rating_color

struct WebNetStatRating
{
    static constexpr oxa::type_id_t TypeId = 0xC23C8F41;

    std::uint32_t color = rating_color::NotSet;
};

struct WebNetStatCategory2
{
    static constexpr oxa::type_id_t TypeId = 0x78EF35F2;

    oxa::types::vector_t<std::uint32_t> categories;
};
using WebNetStatCategory = WebNetStatCategory2;

// The threats behind a URL (the record's own spelling).
struct WebNetStatTreats
{
    static constexpr oxa::type_id_t TypeId = 0x7F64CEEA;

    bool isMalware = false;
    bool isPhishing = false;
};

struct WebNetStatURLInfo2
{
    static constexpr oxa::type_id_t TypeId = 0x446A60FB;

    oxa::string8_t url;
    WebNetStatRating rate;
    WebNetStatCategory category;
    WebNetStatTreats treats;
};
using WebNetStatURLInfo = WebNetStatURLInfo2;

struct WebNetStatURLsResponse2
{
    static constexpr oxa::type_id_t TypeId = 0x8E71A66B;

    WebNetStatContext context;
    oxa::types::vector_t<WebNetStatURLInfo> items;
};
using WebNetStatURLsResponse = WebNetStatURLsResponse2;

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(WebNetStatRequestBase) == 1);
static_assert(sizeof(WebNetStatURLRequest) == 68);
static_assert(sizeof(WebNetStatURLsRequest) == 52);
static_assert(sizeof(WebNetStatContext) == 8);
static_assert(sizeof(WebNetStatRating) == 4);
static_assert(sizeof(WebNetStatCategory) == 16);
static_assert(sizeof(WebNetStatTreats) == 2);
static_assert(sizeof(WebNetStatURLInfo) == 56);
static_assert(sizeof(WebNetStatURLsResponse) == 24);
#endif

} // namespace webnetstat
