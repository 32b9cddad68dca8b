// The packets as the host sees them: through their descriptors alone, which fix each packet's type
// ID, name and 32-bit size, and each field's name, order, kind and width.
#include "oxa/serialization.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "services/webnetstat/statistics/web_stat_packets.h"
#include "tests/support/described_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace pnx_threat_stat;
using namespace webnetstat::proto;
using wz::test::described::Base;
using wz::test::described::Bool;
using wz::test::described::DateTime;
using wz::test::described::ExpectDescribedAs;
using wz::test::described::FieldKind;
using wz::test::described::Record;
using wz::test::described::Text16;
using wz::test::described::Text8;
using wz::test::described::U16;
using wz::test::described::U32;
using wz::test::described::U64;
using wz::test::described::U8;
using PacketCase = wz::test::described::DescribedRecord;

namespace flags = oxa::ser_flags;
namespace type = oxa::ser_type;

// These IDs are named because each is used twice or more: once as the ID of the described type
// itself, and again wherever another packet holds that type as a field or as its base. One
// constant keeps both places in step.
constexpr oxa::type_id_t CommonHeaderId = 0x26B69AC2;
constexpr oxa::type_id_t VerdictInfoId = 0x7359C185;
constexpr oxa::type_id_t StatsCommonHdrId = 0x913E289B;
constexpr oxa::type_id_t WtbHostIpId = 0x58FF1B0F;
constexpr oxa::type_id_t UrlFltHostIpId = 0xE44ECB90;
constexpr oxa::type_id_t AntiPhishingBaseId = 0xF9C8F74E;
constexpr oxa::type_id_t UrlFltRequestId = 0xA5649413;

// The last member of a field description is its width in bytes, which for an array of bytes is
// simply the count.
FieldKind Bytes(const char* name, std::uint32_t count)
{
    return {name, type::Uint8, flags::FixedArray, count};
}
// The width is in bytes here too, so the count is multiplied by the element size: the three words
// of `reasonInfoEx` are 12 bytes wide.
FieldKind Words(const char* name, std::uint32_t count)
{
    return {name, type::Uint32, flags::FixedArray, 4 * count};
}

// The fields in front of every threat-statistics packet, then `rest`.
std::vector<FieldKind> ThreatFields(std::vector<FieldKind> rest)
{
    // The order is part of the format, as descriptions are compared field by field. A change to
    // this prefix therefore changes what is expected of all five detection packets at once.
    std::vector<FieldKind> fields{Record("hdr", CommonHeaderId), U8("version"), U8("flags"), Text8("verdict"),
                                  Record("verdict_info", VerdictInfoId)};
    fields.insert(fields.end(), rest.begin(), rest.end());
    return fields;
}

// Each case pairs a descriptor with the ID, name, size and fields expected of it. The sizes are
// those of the 32-bit layout, padding included, where a text takes 32 bytes: the two of
// CommonHeader make 64. In PnxPdmDetectInfo the header, version, flags and verdict end at 100,
// verdict_info starts at 104 for its 8-byte alignment and ends at 128, and the remaining fields
// end at 186, which is rounded up to 192.
class Packets : public ::testing::TestWithParam<PacketCase>
{};

TEST_P(Packets, AreDescribedAsTheProtocolHasThem)
{
    // Packets that derive from another one list only their base, so their own case has no fields
    // to repeat. Their size equals that of the base: 240 for the anti-phishing packets and 76 for
    // the URL filter requests.
    ExpectDescribedAs(GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All, Packets, ::testing::Values(
    PacketCase{oxa::ser::DescriptorOf<CommonHeader>(), CommonHeaderId, "CommonHeader", 64,
               {Text8("os_version"), Text8("os_sp")}},
    PacketCase{oxa::ser::DescriptorOf<verdict_info_t>(), VerdictInfoId, "verdict_info_t", 24,
               {U64("base_rec_id"), U32("base_rec_revision"), U32("base_rec_type"),
                DateTime("last_base_update_time")}},
    PacketCase{oxa::ser::DescriptorOf<cWtbStatsCommonHdr>(), StatsCommonHdrId, "cWtbStatsCommonHdr", 2,
               {U8("version"), U8("packet_type")}},
    PacketCase{oxa::ser::DescriptorOf<cWtbHostIp>(), WtbHostIpId, "cWtbHostIp", 20,
               {U32("ipv4"), Bytes("ipv6", 16)}},
    PacketCase{oxa::ser::DescriptorOf<cUrlFltHostIp>(), UrlFltHostIpId, "cUrlFltHostIp", 20,
               {U32("ipv4"), Bytes("ipv6", 16)}},
    PacketCase{oxa::ser::DescriptorOf<PnxWavDetectInfo>(), 0x38273A6F, "PnxWavDetectInfo", 376,
               ThreatFields({Bytes("object_md5", 16), U64("object_size"), U8("object_type"), Bool("object_is_pe"),
                             Text16("url"), Text16("referer"), Bytes("app_file_md5", 16), U64("app_file_size"),
                             Text16("app_file_name"), Bytes("corvelle_hash", 8), Text16("mime_file_name"),
                             U32("host_ip"), Bytes("host_ipv6", 16), U32("file_type_ex"),
                             Bytes("object_sha2", 32)})},
    PacketCase{oxa::ser::DescriptorOf<PnxOasDetectInfo>(), 0xA774E39A, "PnxOasDetectInfo", 264,
               ThreatFields({Bytes("object_md5", 16), U64("object_size"), Text16("object_name"),
                             Text16("object_base_path"), U8("object_path_template"), U8("object_type"),
                             Bool("object_is_pe"), U32("file_type_ex"), Bytes("object_sha2", 32),
                             U8("detect_flags")})},
    PacketCase{oxa::ser::DescriptorOf<PnxOdsDetectInfo>(), 0x3FD7948A, "PnxOdsDetectInfo", 272,
               ThreatFields({U32("vulnerability_code"), U8("vulnerability_severity"), Bytes("object_md5", 16),
                             U64("object_size"), Text16("object_name"), Text16("object_base_path"),
                             U8("object_path_template"), U8("object_type"), Bool("object_is_pe"),
                             U32("file_type_ex"), U32("action_id"), Bytes("object_sha2", 32),
                             U8("detect_flags")})},
    PacketCase{oxa::ser::DescriptorOf<PnxMavDetectInfo>(), 0xB67FFA93, "PnxMavDetectInfo", 256,
               ThreatFields({Bytes("object_md5", 16), U64("object_size"), U8("object_type"), Bool("object_is_pe"),
                             Bytes("app_file_md5", 16), U64("app_file_size"), Text16("app_file_name"),
                             U32("file_type_ex"), Bytes("object_sha2", 32)})},
    PacketCase{oxa::ser::DescriptorOf<PnxPdmDetectInfo>(), 0x502008A8, "PnxPdmDetectInfo", 192,
               ThreatFields({Bytes("object_md5", 16), U64("object_size"), U8("object_type"), Bool("object_is_pe"),
                             Bytes("object_sha2", 32)})},
    PacketCase{oxa::ser::DescriptorOf<cAntiPhishingStatBase>(), AntiPhishingBaseId, "AntiPhishingStatBase", 240,
               {Record("hdr", CommonHeaderId), U8("version"), Text16("url"), Record("verdict_info", VerdictInfoId),
                Bytes("app_file_md5", 16), U64("app_file_size"), Text16("app_file_name"), Text16("referer"),
                Record("host_ip", WtbHostIpId), U8("client")}},
    PacketCase{oxa::ser::DescriptorOf<cDeterministicAntiPhishingStat>(), 0x47F80D36, "PnxAphDetectInfo", 240,
               {Base(AntiPhishingBaseId)}},
    PacketCase{oxa::ser::DescriptorOf<cCloudAntiPhishingStat>(), 0x676DF55E, "CloudAntiPhishingStat", 240,
               {Base(AntiPhishingBaseId)}},
    PacketCase{oxa::ser::DescriptorOf<cHttpHeuristicAntiPhishingStat>(), 0xC9875459,
               "cHttpHeuristicAntiPhishingStat", 296,
               {Record("hdr", StatsCommonHdrId), Text16("url"), Text16("referer"), U64("db_stamp"), Text8("target"),
                Text8("weight"), Bool("silent"), U8("confidence"), Text8("os_version"), Text8("os_sp"),
                Bytes("app_file_md5", 16), U64("app_file_size"), Text16("app_file_name"),
                Record("host_ip", WtbHostIpId)}},
    PacketCase{oxa::ser::DescriptorOf<cMailHeuristicAntiPhishingStat>(), 0xA707DAD4,
               "cMailHeuristicAntiPhishingStat", 272,
               {Record("hdr", StatsCommonHdrId), Bytes("group_id", 16), Text16("url"), U64("db_stamp"),
                Text8("target"), Text8("weight"), Bool("silent"), U8("confidence"), Record("server_ip", WtbHostIpId),
                Text8("os_version"), Text8("os_sp"), Bytes("app_file_md5", 16), U64("app_file_size"),
                Text16("app_file_name")}},
    PacketCase{oxa::ser::DescriptorOf<cWtbStat2>(), 0xD060C7CC, "cWtbStat2", 100,
               {Record("hdr", StatsCommonHdrId), Bytes("url_md5", 16), Bytes("ref_md5", 16), U8("blocked_by"),
                U8("action"), Text16("url"), Text16("referer")}},
    PacketCase{oxa::ser::DescriptorOf<cUrlFltStatsRequest>(), UrlFltRequestId, "cUrlFltStatsRequest", 76,
               {U8("type"), U16("version"), U8("reason"), U32("reasonInfo"), Text8("url"),
                Record("hostIp", UrlFltHostIpId), Words("reasonInfoEx", 3)}},
    PacketCase{oxa::ser::DescriptorOf<cPcfsStatsRequest>(), 0xDC466508, "cPcfsStatsRequest", 76,
               {Base(UrlFltRequestId)}},
    PacketCase{oxa::ser::DescriptorOf<cPcfsDetectionStatsRequest>(), 0xD1F52F69, "cPcfsDetectionStatsRequest", 76,
               {Base(UrlFltRequestId)}},
    PacketCase{oxa::ser::DescriptorOf<cAdbsStatsRequest>(), 0x16A44A06, "cAdbsStatsRequest", 76,
               {Base(UrlFltRequestId)}}));
// clang-format on

// A packet that the host builds from nothing, as its descriptor's operations build it.
template <class Packet>
Packet Created()
{
    // Going through the descriptor rather than the packet's constructor tests the path that a host
    // takes when it knows a packet only by its description.
    const auto* descriptor = oxa::ser::DescriptorOf<Packet>();
    void* created = descriptor->operations->Create(nullptr, nullptr);
    // The copy has to be made before the next two calls, which end the created object and give
    // back its memory.
    Packet packet = *static_cast<const Packet*>(created);
    // Destroying and freeing are separate steps, in this order: Destroy ends the object while its
    // memory is still there, and only then may the memory be freed.
    descriptor->operations->Destroy(created);
    oxa::FreeMemory(nullptr, created);
    return packet;
}

TEST(PacketFormats, PacketsBuiltFromNothingHaveTheirDefaults)
{
    // The threat packets come with their format version already set, so a conversion that leaves
    // it alone still sends the right one. Everything else starts out empty or zero.
    const auto web = Created<PnxWavDetectInfo>();
    EXPECT_EQ(web.version, 7);
    EXPECT_EQ(web.flags, 0);
    EXPECT_TRUE(web.verdict.empty());
    EXPECT_TRUE(web.url.empty());
    EXPECT_EQ(web.object_sha2, Sha256Bytes{});
    // Versions are counted for each packet type on its own: 8, 7, 7 and 6 here. Raising one must
    // not raise the others.
    EXPECT_EQ(Created<PnxOasDetectInfo>().version, 8);
    EXPECT_EQ(Created<PnxOdsDetectInfo>().version, 7);
    EXPECT_EQ(Created<PnxMavDetectInfo>().version, 7);
    EXPECT_EQ(Created<PnxPdmDetectInfo>().version, 6);

    const auto listed = Created<cWtbStat2>();
    // The version of this packet sits in its nested header, so the packet has to set it there; the
    // packet type stays 0 until a conversion fills it in.
    EXPECT_EQ(listed.hdr.version, 4);
    EXPECT_EQ(listed.hdr.packet_type, 0);
    // Both heuristic packets use the same header type, which is why their headers fit in one list.
    // The list holds copies, so the temporary packets may be gone by the time the loop runs.
    for (const auto hdr :
         {Created<cHttpHeuristicAntiPhishingStat>().hdr, Created<cMailHeuristicAntiPhishingStat>().hdr}) {
        EXPECT_EQ(hdr.version, 1);
        EXPECT_EQ(hdr.packet_type, 0);
    }
    // Unlike the packets above, this base has no version of its own. The conversion must set it,
    // and the converter tests expect 5 for a database detection and 1 for a cloud detection.
    EXPECT_EQ(Created<cAntiPhishingStatBase>().version, 0);

    // A request has no preset version either; it is taken from the posted record. The host address
    // and the extra category words must start at zero, since a record may leave them unfilled.
    const auto request = Created<cUrlFltStatsRequest>();
    EXPECT_EQ(request.type, 0);
    EXPECT_EQ(request.version, 0);
    EXPECT_EQ(request.reasonInfo, 0U);
    EXPECT_EQ(request.hostIp.ipv4, 0U);
    EXPECT_EQ(request.reasonInfoEx, (std::array<std::uint32_t, 3>{}));
}

} // namespace
