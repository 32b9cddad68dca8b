// The statistics records that features post when they block, detect or allow something. The
// statistics client turns each into its cloud packet; a record of a type it does not know is
// dropped. Plain values; their descriptors travel with them in holders.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "webnetstat/application_info.h"

#include <cstdint>

namespace webnetstat {

struct DeterministicAntiMalwareStat
{
    static constexpr oxa::type_id_t TypeId = 0x3B343751;

    oxa::string8_t url;
    oxa::string8_t referer;
    // FILETIME ticks of the detection database.
    std::uint64_t dbStamp = 0;
    std::uint64_t recordId = 0;
    // The text of the web server's IP address.
    oxa::string8_t hostIp;
    std::uint8_t client = 0;
    ApplicationInfo application;
};

struct CloudAntiMalwareStat
{
    static constexpr oxa::type_id_t TypeId = 0x9919FB65;

    oxa::string8_t url;
    oxa::string8_t referer;
    oxa::string8_t hostIp;
    std::uint8_t client = 0;
    ApplicationInfo application;
    bool silent = false;
    // Such as "UFO:(blocked.silent)"; empty sends "UFO:(blocked)".
    oxa::string8_t verdict;
};

struct DeterministicAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0x9F4F6AB0;

    oxa::string8_t url;
    oxa::string8_t referer;
    oxa::string8_t hostIp;
    // FILETIME ticks of the detection database.
    std::uint64_t dbStamp = 0;
    std::uint64_t dbRecordId = 0;
    std::uint8_t client = 0;
    ApplicationInfo application;
};

struct CloudAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0xBE59B3C9;

    oxa::string8_t url;
    oxa::string8_t referer;
    oxa::string8_t hostIp;
    std::uint8_t client = 0;
    ApplicationInfo application;
    // FILETIME ticks of the detection database.
    std::uint64_t dbStamp = 0;
};

struct HttpHeuristicAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0xD017F161;

    oxa::string8_t url;
    oxa::string8_t referer;
    oxa::string8_t hostIp;
    // A plain number here, not a date-time.
    std::uint64_t dbStamp = 0;
    oxa::string8_t target;
    double weight = 0.0;
    bool silent = false;
    std::uint8_t confidence = 0;
    ApplicationInfo application;
};

struct MailHeuristicAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0xBE977FEC;

    oxa::types::vector_t<oxa::string8_t> urls;
    oxa::string8_t hostIp;
    std::uint64_t dbStamp = 0;
    oxa::string8_t target;
    double weight = 0.0;
    bool silent = false;
    std::uint8_t confidence = 0;
    ApplicationInfo application;
};

// What a URL filter (parental control, anti-malware, anti-phishing, anti-banner) did.
struct WebNetStatUrlFltStat
{
    static constexpr oxa::type_id_t TypeId = 0xC460A3E6;
    // Set by no poster: a record posted without its kind sends nothing.
    static constexpr std::uint32_t NotSet = 255;

    std::uint32_t componentId = NotSet;
    std::uint32_t typeId = NotSet;
    oxa::string8_t url;
    std::uint8_t reason = 0;
    std::uint32_t reasonInfo = 0;
    std::uint16_t version = 0;
    oxa::string8_t hostIp;
    oxa::string8_t referer;
    oxa::types::vector_t<std::uint32_t> categories;
};

struct WebNetStatBlackWhiteURLBase
{
    static constexpr oxa::type_id_t TypeId = 0x37CDC389;

    oxa::string8_t url;
    // The entry is a domain rather than a URL.
    bool domain = false;
    oxa::string8_t referer;
};

// The two list records share the base's layout and have no descriptor of their own: the
// statistics client knows them by type ID.
struct WebNetStatBlackURLStat : WebNetStatBlackWhiteURLBase
{
    static constexpr oxa::type_id_t TypeId = 0xF714137F;
};

struct WebNetStatWhiteURLStat : WebNetStatBlackWhiteURLBase
{
    static constexpr oxa::type_id_t TypeId = 0x1D8A876F;
    static constexpr std::uint8_t NotSet = 0xFF;

    std::uint8_t blockedBy = NotSet;
    std::uint8_t action = NotSet;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(ApplicationInfo) == 56);
static_assert(sizeof(DeterministicAntiMalwareStat) == 176);
static_assert(sizeof(CloudAntiMalwareStat) == 200);
static_assert(sizeof(DeterministicAntiPhishingStat) == 176);
static_assert(sizeof(CloudAntiPhishingStat) == 168);
static_assert(sizeof(HttpHeuristicAntiPhishingStat) == 208);
static_assert(sizeof(MailHeuristicAntiPhishingStat) == 160);
static_assert(sizeof(WebNetStatUrlFltStat) == 132);
static_assert(sizeof(WebNetStatBlackWhiteURLBase) == 68);
#endif

} // namespace webnetstat
