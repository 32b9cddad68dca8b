// The records that features post to the statistics client and that the host reads back, as the
// host sees them: through their descriptors alone, which fix each record's type ID, name and
// 32-bit size, each field's name, order, kind and width, and the element size of each vector.
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "tests/support/described_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace webnetstat;
using namespace pnx::stat::dnt;
using pnx::stat::visited_site::VisitedSite;
using wz::test::described::Base;
using wz::test::described::Bool;
using wz::test::described::DateTime;
using wz::test::described::Double;
using wz::test::described::EntriesOf;
using wz::test::described::ExpectDescribedAs;
using wz::test::described::FieldKind;
using wz::test::described::Record;
using wz::test::described::Text16;
using wz::test::described::Text8;
using wz::test::described::U16;
using wz::test::described::U32;
using wz::test::described::U64;
using wz::test::described::U8;
using RecordCase = wz::test::described::DescribedRecord;

namespace flags = oxa::ser_flags;
namespace type = oxa::ser_type;

constexpr oxa::type_id_t RequestBaseId = 0x7D8E94DB;
constexpr oxa::type_id_t ContextId = 0x36FC0035;
constexpr oxa::type_id_t RatingId = 0xC23C8F41;
constexpr oxa::type_id_t CategoryId = 0x78EF35F2;
constexpr oxa::type_id_t TreatsId = 0x7F64CEEA;
constexpr oxa::type_id_t UrlInfoId = 0x446A60FB;
constexpr oxa::type_id_t ApplicationId = 0x35EA5D23;
constexpr oxa::type_id_t VersionId = 0x71843571;

// The element sizes of the vectors on 32-bit x86.
constexpr std::uint32_t Text8Size = 32;
constexpr std::uint32_t UrlInfoSize = 56;

FieldKind Bytes(const char* name)
{
    return {name, type::Uint8, flags::Vector, 0, 1};
}
FieldKind Words(const char* name)
{
    return {name, type::Uint32, flags::Vector, 0, 4};
}
FieldKind Texts8(const char* name)
{
    return {name, type::String8, flags::Vector, 0, Text8Size};
}
FieldKind RecordList(const char* name, oxa::type_id_t typeId, std::uint32_t elementSize)
{
    return {name, typeId, flags::RecordVector, 0, elementSize};
}

class Records : public ::testing::TestWithParam<RecordCase>
{};

TEST_P(Records, AreDescribedAsTheHostReadsThem)
{
    ExpectDescribedAs(GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All, Records, ::testing::Values(
    RecordCase{oxa::ser::DescriptorOf<WebNetStatRequestBase>(), RequestBaseId, "WebNetStatRequestBase", 1,
               {U8("profileId")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatURLRequest>(), 0x23D06C00, "WebNetStatURLRequest", 68,
               {Base(RequestBaseId), Text8("parentUrl"), Text8("url")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatURLsRequest>(), 0xB7658B07, "WebNetStatURLsRequest", 52,
               {Base(RequestBaseId), Text8("parentUrl"), Texts8("urls")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatContext>(), ContextId, "WebNetStatContext", 8, {U64("context")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatRating>(), RatingId, "WebNetStatRating", 4, {U32("color")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatCategory2>(), CategoryId, "WebNetStatCategory", 16,
               {Words("categories")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatTreats>(), TreatsId, "WebNetStatTreats", 2,
               {Bool("isMalware"), Bool("isPhishing")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatURLInfo2>(), UrlInfoId, "WebNetStatURLInfo", UrlInfoSize,
               {Text8("url"), Record("rate", RatingId), Record("category", CategoryId), Record("treats", TreatsId)}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatURLsResponse2>(), 0x8E71A66B, "WebNetStatURLsResponse", 24,
               {Record("context", ContextId), RecordList("items", UrlInfoId, UrlInfoSize)}},
    RecordCase{oxa::ser::DescriptorOf<ApplicationInfo>(), ApplicationId, "ApplicationInfo", 56,
               {Bytes("fileHash"), U64("fileSize"), Text16("fileName")}},
    RecordCase{oxa::ser::DescriptorOf<DeterministicAntiMalwareStat>(), 0x3B343751, "DeterministicAntiMalwareStat", 176,
               {Text8("url"), Text8("referer"), DateTime("dbStamp"), U64("recordId"), Text8("hostIp"), U8("client"),
                Record("application", ApplicationId)}},
    RecordCase{oxa::ser::DescriptorOf<CloudAntiMalwareStat>(), 0x9919FB65, "CloudAntiMalwareStat", 200,
               {Text8("url"), Text8("referer"), Text8("hostIp"), U8("client"), Record("application", ApplicationId),
                Bool("silent"), Text8("verdict")}},
    RecordCase{oxa::ser::DescriptorOf<DeterministicAntiPhishingStat>(), 0x9F4F6AB0, "DeterministicAntiPhishingStat",
               176,
               {Text8("url"), Text8("referer"), Text8("hostIp"), DateTime("dbStamp"), U64("dbRecordId"), U8("client"),
                Record("application", ApplicationId)}},
    RecordCase{oxa::ser::DescriptorOf<CloudAntiPhishingStat>(), 0xBE59B3C9, "CloudAntiPhishingStat", 168,
               {Text8("url"), Text8("referer"), Text8("hostIp"), U8("client"), Record("application", ApplicationId),
                DateTime("dbStamp")}},
    RecordCase{oxa::ser::DescriptorOf<HttpHeuristicAntiPhishingStat>(), 0xD017F161, "HttpHeuristicAntiPhishingStat",
               208,
               {Text8("url"), Text8("referer"), Text8("hostIp"), U64("dbStamp"), Text8("target"), Double("weight"),
                Bool("silent"), U8("confidence"), Record("application", ApplicationId)}},
    RecordCase{oxa::ser::DescriptorOf<MailHeuristicAntiPhishingStat>(), 0xBE977FEC, "MailHeuristicAntiPhishingStat",
               160,
               {Texts8("urls"), Text8("hostIp"), U64("dbStamp"), Text8("target"), Double("weight"), Bool("silent"),
                U8("confidence"), Record("application", ApplicationId)}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatUrlFltStat>(), 0xC460A3E6, "WebNetStatUrlFltStat", 132,
               {U32("componentId"), U32("typeId"), Text8("url"), U8("reason"), U32("reasonInfo"), U16("version"),
                Text8("hostIp"), Text8("referer"), Words("categories")}},
    RecordCase{oxa::ser::DescriptorOf<WebNetStatBlackWhiteURLBase>(), 0x37CDC389, "WebNetStatBlackWhiteURLBase", 68,
               {Text8("url"), Bool("domain"), Text8("referer")}},
    RecordCase{oxa::ser::DescriptorOf<ModuleVersionNumber>(), VersionId, "ModuleVersionNumber", 8,
               {U16("major"), U16("minor"), U16("revision"), U16("build")}},
    RecordCase{oxa::ser::DescriptorOf<DntTrackingDetect>(), 0xDB3F9FF2, "DntTrackingDetect", 76,
               {Text8("referrer"), Text8("trackingServiceName"), U8("trackingServiceCategory"), U8("browser"),
                Record("browserVersion", VersionId)}},
    RecordCase{oxa::ser::DescriptorOf<DntSettingsChange>(), 0x086199A5, "DntSettingsChange", 3,
               {U8("settingsId"), U8("oldValue"), U8("newValue")}},
    RecordCase{oxa::ser::DescriptorOf<DntSiteExclusionListChange>(), 0xD6069033, "DntSiteExclusionListChange", 36,
               {U8("changeType"), Text8("url")}},
    RecordCase{oxa::ser::DescriptorOf<VisitedSite>(), 0xD45AB2DE, "VisitedSite", 32, {Text8("url")}}));
// clang-format on

// The two list records are known by type ID alone.
TEST(RecordDescriptors, TheListRecordsHaveNone)
{
    EXPECT_EQ(oxa::ser::DescriptorOf<WebNetStatBlackURLStat>(), nullptr);
    EXPECT_EQ(oxa::ser::DescriptorOf<WebNetStatWhiteURLStat>(), nullptr);
    EXPECT_EQ(WebNetStatBlackURLStat::TypeId, 0xF714137FU);
    EXPECT_EQ(WebNetStatWhiteURLStat::TypeId, 0x1D8A876FU);
}

// A vector helper hands out the elements below the count only: the count itself is out of range.
TEST(RecordDescriptors, AVectorHelperRefusesTheElementAtTheCount)
{
    const oxa::SerObjDescriptor& descriptor = *oxa::ser::DescriptorOf<WebNetStatURLsRequest>();
    const oxa::SerObjFieldDescriptor& urls = *EntriesOf(descriptor).back();
    ASSERT_EQ(urls.flags, flags::Vector);
    WebNetStatURLsRequest request;
    void* element = nullptr;
    EXPECT_EQ(urls.container->GetElement(&request.urls, 0, &element), oxa::result::InvalidArgument);

    ASSERT_EQ(urls.container->Resize(&request.urls, 2), oxa::result::Ok);
    std::uint32_t count = 0;
    ASSERT_EQ(urls.container->GetSize(&request.urls, &count), oxa::result::Ok);
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(urls.container->GetElement(&request.urls, 1, &element), oxa::result::Ok);
    EXPECT_EQ(element, &request.urls[1]);
    EXPECT_EQ(urls.container->GetElement(&request.urls, count, &element), oxa::result::InvalidArgument);
    EXPECT_EQ(urls.container->GetElement(&request.urls, 0, nullptr), oxa::result::InvalidArgument);
}

} // namespace
