// The web statistics packets of the cloud: anti-phishing detections, white and black URLs and the
// requests of the URL filters. Plain values, built in the converting call and destroyed with it.
#pragma once

#include "internal/helpers/md5/md5.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"

#include <array>
#include <cstdint>

// NOLINTBEGIN(readability-identifier-naming): the fields keep the names of the cloud's protocol,
// which their descriptors carry.
namespace webnetstat::proto {

// The format and kind of the packet it heads.
struct cWtbStatsCommonHdr
{
    static constexpr oxa::type_id_t TypeId = 0x913E289B;

    std::uint8_t version = 0;
    std::uint8_t packet_type = 0;
};

// The web server's address: at most one of the two is set.
struct cWtbHostIp
{
    static constexpr oxa::type_id_t TypeId = 0x58FF1B0F;

    // First octet most significant; 0 when none.
    std::uint32_t ipv4 = 0;
    // In address order; all zero when none.
    std::array<std::uint8_t, 16> ipv6{};
};

struct cUrlFltHostIp
{
    static constexpr oxa::type_id_t TypeId = 0xE44ECB90;

    std::uint32_t ipv4 = 0;
    std::array<std::uint8_t, 16> ipv6{};
};

// A phishing detection, by the database or by the cloud.
struct cAntiPhishingStatBase
{
    static constexpr oxa::type_id_t TypeId = 0xF9C8F74E;

    pnx_threat_stat::CommonHeader hdr;
    // The FormatVersion of the packet that holds the base.
    std::uint8_t version = 0;
    oxa::string16_t url;
    pnx_threat_stat::verdict_info_t verdict_info;
    wz::helpers::Md5::Digest app_file_md5{};
    std::uint64_t app_file_size = 0;
    oxa::string16_t app_file_name;
    oxa::string16_t referer;
    cWtbHostIp host_ip;
    std::uint8_t client = 0;
};

// The two anti-phishing packets are the base alone, under their own type IDs. The base is a
// member, first, so that the packets keep a standard layout.
struct cDeterministicAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0x47F80D36;
    static constexpr std::uint8_t FormatVersion = 5;

    cAntiPhishingStatBase base;
};

struct cCloudAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0x676DF55E;
    static constexpr std::uint8_t FormatVersion = 1;

    cAntiPhishingStatBase base;
};

// The header of both heuristic packets.
inline constexpr cWtbStatsCommonHdr HeuristicHeader{1, 0};

// A phishing page found by the heuristics of the web filter.
struct cHttpHeuristicAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0xC9875459;

    cWtbStatsCommonHdr hdr = HeuristicHeader;
    oxa::string16_t url;
    oxa::string16_t referer;
    std::uint64_t db_stamp = 0;
    // The attack target of the verdict.
    oxa::string8_t target;
    oxa::string8_t weight;
    bool silent = false;
    std::uint8_t confidence = 0;
    oxa::string8_t os_version;
    oxa::string8_t os_sp;
    wz::helpers::Md5::Digest app_file_md5{};
    std::uint64_t app_file_size = 0;
    oxa::string16_t app_file_name;
    cWtbHostIp host_ip;
};

// One URL of a phishing mail; the packets of one mail share the shared fields, each has its own
// group ID.
struct cMailHeuristicAntiPhishingStat
{
    static constexpr oxa::type_id_t TypeId = 0xA707DAD4;

    cWtbStatsCommonHdr hdr = HeuristicHeader;
    std::array<std::uint8_t, 16> group_id{};
    oxa::string16_t url;
    std::uint64_t db_stamp = 0;
    oxa::string8_t target;
    oxa::string8_t weight;
    bool silent = false;
    std::uint8_t confidence = 0;
    cWtbHostIp server_ip;
    oxa::string8_t os_version;
    oxa::string8_t os_sp;
    wz::helpers::Md5::Digest app_file_md5{};
    std::uint64_t app_file_size = 0;
    oxa::string16_t app_file_name;
};

// The kinds of a white or black URL packet.
namespace wtb_packet_type {
inline constexpr std::uint8_t WhiteUrl = 1;
inline constexpr std::uint8_t WhiteDomain = 2;
inline constexpr std::uint8_t BlackUrl = 3;
inline constexpr std::uint8_t BlackDomain = 4;
} // namespace wtb_packet_type

// A URL or domain that a user allowed or blocked.
struct cWtbStat2
{
    static constexpr oxa::type_id_t TypeId = 0xD060C7CC;
    static constexpr std::uint8_t FormatVersion = 4;

    cWtbStatsCommonHdr hdr{FormatVersion, 0};
    // Of the URL's 16-bit text.
    wz::helpers::Md5::Digest url_md5{};
    // Of the referer's 16-bit text as posted; zero without a referer.
    wz::helpers::Md5::Digest ref_md5{};
    std::uint8_t blocked_by = 0;
    std::uint8_t action = 0;
    oxa::string16_t url;
    oxa::string16_t referer;
};

// What a URL filter did.
struct cUrlFltStatsRequest
{
    static constexpr oxa::type_id_t TypeId = 0xA5649413;

    std::uint8_t type = 0;
    std::uint16_t version = 0;
    std::uint8_t reason = 0;
    // Bit c - 1 for each category c from 1 to 32.
    std::uint32_t reasonInfo = 0;
    oxa::string8_t url;
    cUrlFltHostIp hostIp;
    // The bits of categories 33 to 64, 65 to 96 and 97 to 128.
    std::array<std::uint32_t, 3> reasonInfoEx{};
};

// The three URL-filter packets are the request alone, under their own type IDs.
struct cPcfsStatsRequest
{
    static constexpr oxa::type_id_t TypeId = 0xDC466508;

    cUrlFltStatsRequest base;
};

struct cPcfsDetectionStatsRequest
{
    static constexpr oxa::type_id_t TypeId = 0xD1F52F69;

    cUrlFltStatsRequest base;
};

struct cAdbsStatsRequest
{
    static constexpr oxa::type_id_t TypeId = 0x16A44A06;

    cUrlFltStatsRequest base;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(cWtbStatsCommonHdr) == 2);
static_assert(sizeof(cWtbHostIp) == 20);
static_assert(sizeof(cUrlFltHostIp) == 20);
static_assert(sizeof(cAntiPhishingStatBase) == 240);
static_assert(sizeof(cDeterministicAntiPhishingStat) == 240);
static_assert(sizeof(cCloudAntiPhishingStat) == 240);
static_assert(sizeof(cHttpHeuristicAntiPhishingStat) == 296);
static_assert(sizeof(cMailHeuristicAntiPhishingStat) == 272);
static_assert(sizeof(cWtbStat2) == 100);
static_assert(sizeof(cUrlFltStatsRequest) == 76);
static_assert(sizeof(cPcfsStatsRequest) == 76);
static_assert(sizeof(cPcfsDetectionStatsRequest) == 76);
static_assert(sizeof(cAdbsStatsRequest) == 76);
#endif

} // namespace webnetstat::proto
// NOLINTEND(readability-identifier-naming)

OXA_SER_RECORD(webnetstat::proto::cWtbStatsCommonHdr);
OXA_SER_RECORD(webnetstat::proto::cWtbHostIp);
OXA_SER_RECORD(webnetstat::proto::cUrlFltHostIp);
OXA_SER_RECORD(webnetstat::proto::cAntiPhishingStatBase);
OXA_SER_RECORD(webnetstat::proto::cDeterministicAntiPhishingStat);
OXA_SER_RECORD(webnetstat::proto::cCloudAntiPhishingStat);
OXA_SER_RECORD(webnetstat::proto::cHttpHeuristicAntiPhishingStat);
OXA_SER_RECORD(webnetstat::proto::cMailHeuristicAntiPhishingStat);
OXA_SER_RECORD(webnetstat::proto::cWtbStat2);
OXA_SER_RECORD(webnetstat::proto::cUrlFltStatsRequest);
OXA_SER_RECORD(webnetstat::proto::cPcfsStatsRequest);
OXA_SER_RECORD(webnetstat::proto::cPcfsDetectionStatsRequest);
OXA_SER_RECORD(webnetstat::proto::cAdbsStatsRequest);
