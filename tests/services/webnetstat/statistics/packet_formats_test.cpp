// The packets as the host sees them: through their descriptors alone.
#include "oxa/serialization.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "services/webnetstat/statistics/web_stat_packets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace pnx_threat_stat;
using namespace webnetstat::proto;

struct PacketCase
{
    const oxa::SerObjDescriptor* descriptor;
    oxa::type_id_t typeId;
    const char* name;
    std::uint32_t size;
};

std::ostream& operator<<(std::ostream& stream, const PacketCase& packet)
{
    return stream << packet.name;
}

std::vector<std::string> FieldNames(const oxa::SerObjDescriptor& descriptor)
{
    std::vector<std::string> names;
    for (const auto* field = descriptor.fields; field->flags != oxa::ser_flags::End; ++field) {
        names.emplace_back(field->name == nullptr ? "(base)" : field->name);
    }
    return names;
}

class Packets : public ::testing::TestWithParam<PacketCase>
{};

TEST_P(Packets, AreDescribedUnderTheirTypeIdAndName)
{
    const auto& [descriptor, typeId, name, size] = GetParam();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->typeId, typeId);
    EXPECT_STREQ(descriptor->typeName, name);
    EXPECT_EQ(descriptor->size, size);
}

template <class Packet>
PacketCase CaseOf(oxa::type_id_t typeId, const char* name)
{
    return {oxa::ser::DescriptorOf<Packet>(), typeId, name, sizeof(Packet)};
}

INSTANTIATE_TEST_SUITE_P(
    All, Packets,
    ::testing::Values(
        CaseOf<CommonHeader>(0x26B69AC2, "CommonHeader"), CaseOf<verdict_info_t>(0x7359C185, "verdict_info_t"),
        CaseOf<cWtbStatsCommonHdr>(0x913E289B, "cWtbStatsCommonHdr"), CaseOf<cWtbHostIp>(0x58FF1B0F, "cWtbHostIp"),
        CaseOf<cUrlFltHostIp>(0xE44ECB90, "cUrlFltHostIp"), CaseOf<PnxWavDetectInfo>(0x38273A6F, "PnxWavDetectInfo"),
        CaseOf<PnxOasDetectInfo>(0xA774E39A, "PnxOasDetectInfo"),
        CaseOf<PnxOdsDetectInfo>(0x3FD7948A, "PnxOdsDetectInfo"),
        CaseOf<PnxMavDetectInfo>(0xB67FFA93, "PnxMavDetectInfo"),
        CaseOf<PnxPdmDetectInfo>(0x502008A8, "PnxPdmDetectInfo"),
        CaseOf<cAntiPhishingStatBase>(0xF9C8F74E, "AntiPhishingStatBase"),
        CaseOf<cDeterministicAntiPhishingStat>(0x47F80D36, "PnxAphDetectInfo"),
        CaseOf<cCloudAntiPhishingStat>(0x676DF55E, "CloudAntiPhishingStat"),
        CaseOf<cHttpHeuristicAntiPhishingStat>(0xC9875459, "cHttpHeuristicAntiPhishingStat"),
        CaseOf<cMailHeuristicAntiPhishingStat>(0xA707DAD4, "cMailHeuristicAntiPhishingStat"),
        CaseOf<cWtbStat2>(0xD060C7CC, "cWtbStat2"), CaseOf<cUrlFltStatsRequest>(0xA5649413, "cUrlFltStatsRequest"),
        CaseOf<cPcfsStatsRequest>(0xDC466508, "cPcfsStatsRequest"),
        CaseOf<cPcfsDetectionStatsRequest>(0xD1F52F69, "cPcfsDetectionStatsRequest"),
        CaseOf<cAdbsStatsRequest>(0x16A44A06, "cAdbsStatsRequest")));

TEST(PacketFormats, PacketsThatAreABaseAloneShareItsFields)
{
    for (const auto* descriptor :
         {oxa::ser::DescriptorOf<cDeterministicAntiPhishingStat>(), oxa::ser::DescriptorOf<cCloudAntiPhishingStat>()}) {
        ASSERT_EQ(FieldNames(*descriptor), std::vector<std::string>{"(base)"});
        EXPECT_EQ(descriptor->fields[0].type, cAntiPhishingStatBase::TypeId);
        EXPECT_EQ(descriptor->fields[0].flags, oxa::ser_flags::Base);
    }
    for (const auto* descriptor :
         {oxa::ser::DescriptorOf<cPcfsStatsRequest>(), oxa::ser::DescriptorOf<cPcfsDetectionStatsRequest>(),
          oxa::ser::DescriptorOf<cAdbsStatsRequest>()}) {
        ASSERT_EQ(FieldNames(*descriptor), std::vector<std::string>{"(base)"});
        EXPECT_EQ(descriptor->fields[0].type, cUrlFltStatsRequest::TypeId);
        EXPECT_EQ(descriptor->fields[0].flags, oxa::ser_flags::Base);
    }
}

TEST(PacketFormats, TheWebDetectionKeepsTheFieldOrderOfTheProtocol)
{
    EXPECT_EQ(FieldNames(*oxa::ser::DescriptorOf<PnxWavDetectInfo>()),
              (std::vector<std::string>{"hdr",           "version",       "flags",         "verdict",
                                        "verdict_info",  "object_md5",    "object_size",   "object_type",
                                        "object_is_pe",  "url",           "referer",       "app_file_md5",
                                        "app_file_size", "app_file_name", "corvelle_hash", "mime_file_name",
                                        "host_ip",       "host_ipv6",     "file_type_ex",  "object_sha2"}));
    const auto& hdr = oxa::ser::DescriptorOf<PnxWavDetectInfo>()->fields[0];
    EXPECT_EQ(hdr.type, CommonHeader::TypeId);
    EXPECT_EQ(hdr.flags, oxa::ser_flags::Nested);
    const auto& md5 = oxa::ser::DescriptorOf<PnxWavDetectInfo>()->fields[5];
    EXPECT_EQ(md5.flags, oxa::ser_flags::FixedArray);
    EXPECT_EQ(md5.size, 16U);
}

// A packet that the host builds from nothing, as its descriptor's operations build it.
template <class Packet>
Packet Created()
{
    const auto* descriptor = oxa::ser::DescriptorOf<Packet>();
    void* created = descriptor->operations->Create(nullptr, nullptr);
    Packet packet = *static_cast<const Packet*>(created);
    descriptor->operations->Destroy(created);
    oxa::FreeMemory(nullptr, created);
    return packet;
}

TEST(PacketFormats, PacketsBuiltFromNothingHaveTheirDefaults)
{
    const auto web = Created<PnxWavDetectInfo>();
    EXPECT_EQ(web.version, 7);
    EXPECT_EQ(web.flags, 0);
    EXPECT_TRUE(web.verdict.empty());
    EXPECT_TRUE(web.url.empty());
    EXPECT_EQ(web.object_sha2, Sha256Bytes{});
    EXPECT_EQ(Created<PnxOasDetectInfo>().version, 8);
    EXPECT_EQ(Created<PnxOdsDetectInfo>().version, 7);
    EXPECT_EQ(Created<PnxMavDetectInfo>().version, 7);
    EXPECT_EQ(Created<PnxPdmDetectInfo>().version, 6);

    const auto listed = Created<cWtbStat2>();
    EXPECT_EQ(listed.hdr.version, 4);
    EXPECT_EQ(listed.hdr.packet_type, 0);
    for (const auto hdr :
         {Created<cHttpHeuristicAntiPhishingStat>().hdr, Created<cMailHeuristicAntiPhishingStat>().hdr}) {
        EXPECT_EQ(hdr.version, 1);
        EXPECT_EQ(hdr.packet_type, 0);
    }
    EXPECT_EQ(Created<cAntiPhishingStatBase>().version, 0);

    const auto request = Created<cUrlFltStatsRequest>();
    EXPECT_EQ(request.type, 0);
    EXPECT_EQ(request.version, 0);
    EXPECT_EQ(request.reasonInfo, 0U);
    EXPECT_EQ(request.hostIp.ipv4, 0U);
    EXPECT_EQ(request.reasonInfoEx, (std::array<std::uint32_t, 3>{}));
}

} // namespace
