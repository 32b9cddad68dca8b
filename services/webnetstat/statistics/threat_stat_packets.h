// The threat-statistics packets of the cloud: what a detection was, where the detection database
// stood and which system saw it. The converter fills the web detection packet; the others are
// described for the host, which receives any of them with its descriptor. Plain values, built in
// the converting call and destroyed with it.
#pragma once

#include "internal/helpers/md5/md5.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

#include <array>
#include <cstdint>

// NOLINTBEGIN(readability-identifier-naming): the fields keep the names of the cloud's protocol,
// which their descriptors carry.
namespace pnx_threat_stat {

// The operating system that saw the detection.
struct CommonHeader
{
    static constexpr oxa::type_id_t TypeId = 0x26B69AC2;

    // Name, edition and the 64-bit edition mark.
    oxa::string8_t os_version;
    oxa::string8_t os_sp;
};

// The detection-database record behind a verdict.
struct verdict_info_t
{
    static constexpr oxa::type_id_t TypeId = 0x7359C185;

    std::uint64_t base_rec_id = 0;
    std::uint32_t base_rec_revision = 0;
    std::uint32_t base_rec_type = 0;
    // FILETIME ticks of the detection database.
    std::uint64_t last_base_update_time = 0;
};

// Bit 0 of a detection's `flags`.
inline constexpr std::uint8_t SilentVerdict = 0x01;

using Sha256Bytes = std::array<std::uint8_t, 32>;

// A detection on the web.
struct PnxWavDetectInfo
{
    static constexpr oxa::type_id_t TypeId = 0x38273A6F;
    static constexpr std::uint8_t FormatVersion = 7;

    CommonHeader hdr;
    std::uint8_t version = FormatVersion;
    std::uint8_t flags = 0;
    oxa::string8_t verdict;
    verdict_info_t verdict_info;
    wz::helpers::Md5::Digest object_md5{};
    std::uint64_t object_size = 0;
    std::uint8_t object_type = 0;
    bool object_is_pe = false;
    oxa::string16_t url;
    oxa::string16_t referer;
    wz::helpers::Md5::Digest app_file_md5{};
    std::uint64_t app_file_size = 0;
    // Without directories.
    oxa::string16_t app_file_name;
    // The database record ID of a database detection, least significant byte first.
    std::array<std::uint8_t, 8> corvelle_hash{};
    oxa::string16_t mime_file_name;
    // First octet most significant.
    std::uint32_t host_ip = 0;
    std::array<std::uint8_t, 16> host_ipv6{};
    std::uint32_t file_type_ex = 0;
    Sha256Bytes object_sha2{};
};

// A detection by the on-access scanner.
struct PnxOasDetectInfo
{
    static constexpr oxa::type_id_t TypeId = 0xA774E39A;
    static constexpr std::uint8_t FormatVersion = 8;

    CommonHeader hdr;
    std::uint8_t version = FormatVersion;
    std::uint8_t flags = 0;
    oxa::string8_t verdict;
    verdict_info_t verdict_info;
    wz::helpers::Md5::Digest object_md5{};
    std::uint64_t object_size = 0;
    oxa::string16_t object_name;
    oxa::string16_t object_base_path;
    std::uint8_t object_path_template = 0;
    std::uint8_t object_type = 0;
    bool object_is_pe = false;
    std::uint32_t file_type_ex = 0;
    Sha256Bytes object_sha2{};
    std::uint8_t detect_flags = 0;
};

// A detection by the on-demand scanner.
struct PnxOdsDetectInfo
{
    static constexpr oxa::type_id_t TypeId = 0x3FD7948A;
    static constexpr std::uint8_t FormatVersion = 7;

    CommonHeader hdr;
    std::uint8_t version = FormatVersion;
    std::uint8_t flags = 0;
    oxa::string8_t verdict;
    verdict_info_t verdict_info;
    std::uint32_t vulnerability_code = 0;
    std::uint8_t vulnerability_severity = 0;
    wz::helpers::Md5::Digest object_md5{};
    std::uint64_t object_size = 0;
    oxa::string16_t object_name;
    oxa::string16_t object_base_path;
    std::uint8_t object_path_template = 0;
    std::uint8_t object_type = 0;
    bool object_is_pe = false;
    std::uint32_t file_type_ex = 0;
    std::uint32_t action_id = 0;
    Sha256Bytes object_sha2{};
    std::uint8_t detect_flags = 0;
};

// A detection in mail.
struct PnxMavDetectInfo
{
    static constexpr oxa::type_id_t TypeId = 0xB67FFA93;
    static constexpr std::uint8_t FormatVersion = 7;

    CommonHeader hdr;
    std::uint8_t version = FormatVersion;
    std::uint8_t flags = 0;
    oxa::string8_t verdict;
    verdict_info_t verdict_info;
    wz::helpers::Md5::Digest object_md5{};
    std::uint64_t object_size = 0;
    std::uint8_t object_type = 0;
    bool object_is_pe = false;
    wz::helpers::Md5::Digest app_file_md5{};
    std::uint64_t app_file_size = 0;
    oxa::string16_t app_file_name;
    std::uint32_t file_type_ex = 0;
    Sha256Bytes object_sha2{};
};

// A detection by behaviour.
struct PnxPdmDetectInfo
{
    static constexpr oxa::type_id_t TypeId = 0x502008A8;
    static constexpr std::uint8_t FormatVersion = 6;

    CommonHeader hdr;
    std::uint8_t version = FormatVersion;
    std::uint8_t flags = 0;
    oxa::string8_t verdict;
    verdict_info_t verdict_info;
    wz::helpers::Md5::Digest object_md5{};
    std::uint64_t object_size = 0;
    std::uint8_t object_type = 0;
    bool object_is_pe = false;
    Sha256Bytes object_sha2{};
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(CommonHeader) == 64);
static_assert(sizeof(verdict_info_t) == 24);
static_assert(sizeof(PnxWavDetectInfo) == 376);
static_assert(sizeof(PnxOasDetectInfo) == 264);
static_assert(sizeof(PnxOdsDetectInfo) == 272);
static_assert(sizeof(PnxMavDetectInfo) == 256);
static_assert(sizeof(PnxPdmDetectInfo) == 192);
#endif

} // namespace pnx_threat_stat
// NOLINTEND(readability-identifier-naming)

OXA_SER_RECORD(pnx_threat_stat::CommonHeader);
OXA_SER_RECORD(pnx_threat_stat::verdict_info_t);
OXA_SER_RECORD(pnx_threat_stat::PnxWavDetectInfo);
OXA_SER_RECORD(pnx_threat_stat::PnxOasDetectInfo);
OXA_SER_RECORD(pnx_threat_stat::PnxOdsDetectInfo);
OXA_SER_RECORD(pnx_threat_stat::PnxMavDetectInfo);
OXA_SER_RECORD(pnx_threat_stat::PnxPdmDetectInfo);
