// The records that features post to the statistics client and that the host reads back, as the
// host sees them: through their descriptors alone, which fix each record's type ID, name and
// 32-bit size, each field's name, order, kind and width, and the element size of each vector.
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "services/webnetstat/records/record_descriptors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace webnetstat;
using namespace pnx::stat::dnt;
using pnx::stat::visited_site::VisitedSite;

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

// A field as a reader of the records has it. `width` is the value's bytes, 0 where it depends on
// the platform (strings) or is no value of the field's own (nested and base records, vectors);
// `elementSize` is a vector's element size on 32-bit x86.
struct FieldKind
{
    std::string name;
    std::uint32_t type;
    std::uint32_t flags;
    std::uint32_t width = 0;
    std::uint32_t elementSize = 0;
};

FieldKind U8(const char* name)
{
    return {name, type::Uint8, flags::Scalar, 1};
}
FieldKind U16(const char* name)
{
    return {name, type::Int16, flags::Scalar, 2};
}
FieldKind U32(const char* name)
{
    return {name, type::Uint32, flags::Scalar, 4};
}
FieldKind U64(const char* name)
{
    return {name, type::Int64, flags::Scalar, 8};
}
FieldKind Double(const char* name)
{
    return {name, type::Double, flags::Scalar, 8};
}
FieldKind Bool(const char* name)
{
    return {name, type::Bool, flags::Scalar, 1};
}
FieldKind DateTime(const char* name)
{
    return {name, type::DateTime, flags::Scalar, 8};
}
FieldKind Text8(const char* name)
{
    return {name, type::String8, flags::Scalar};
}
FieldKind Text16(const char* name)
{
    return {name, type::String16, flags::Scalar};
}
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
FieldKind Record(const char* name, oxa::type_id_t typeId)
{
    return {name, typeId, flags::Nested};
}
FieldKind Base(oxa::type_id_t typeId)
{
    return {"(base)", typeId, flags::Base};
}

struct RecordCase
{
    const oxa::SerObjDescriptor* descriptor;
    oxa::type_id_t typeId;
    const char* name;
    // On 32-bit x86.
    std::uint32_t size;
    std::vector<FieldKind> fields;
};

std::ostream& operator<<(std::ostream& stream, const RecordCase& record)
{
    return stream << record.name;
}

std::vector<const oxa::SerObjFieldDescriptor*> EntriesOf(const oxa::SerObjDescriptor& descriptor)
{
    std::vector<const oxa::SerObjFieldDescriptor*> entries;
    for (const auto* field = descriptor.fields; field->flags != flags::End; ++field) {
        entries.push_back(field);
    }
    return entries;
}

bool RefersToARecord(const oxa::SerObjFieldDescriptor& entry)
{
    return entry.flags == flags::Nested || entry.flags == flags::Base;
}

// The descriptor that a nested or base entry refers to; null when it refers to none.
const oxa::SerObjDescriptor* ReferredDescriptor(const oxa::SerObjFieldDescriptor& entry)
{
    if (entry.typeRef == nullptr || entry.typeRef->descriptorCell == nullptr) {
        return nullptr;
    }
    return *entry.typeRef->descriptorCell;
}

// Strings and vectors hold pointers, so a record's size is that of 32-bit x86 only there.
bool SizeDependsOnThePlatform(const oxa::SerObjDescriptor& descriptor)
{
    for (const auto* field : EntriesOf(descriptor)) {
        if (field->type == type::String8 || field->type == type::String16 || field->flags == flags::Vector ||
            field->flags == flags::RecordVector) {
            return true;
        }
        const auto* referred = RefersToARecord(*field) ? ReferredDescriptor(*field) : nullptr;
        if (referred != nullptr && SizeDependsOnThePlatform(*referred)) {
            return true;
        }
    }
    return false;
}

void ExpectVector(const oxa::SerObjFieldDescriptor& entry, const FieldKind& expected)
{
    ASSERT_NE(entry.container, nullptr);
    std::uint32_t elementSize = 0;
    ASSERT_EQ(entry.container->GetElementSize(&elementSize), oxa::result::Ok);
    const bool platformElement = expected.type == type::String8 || expected.flags == flags::RecordVector;
    if (sizeof(void*) == 4 || !platformElement) {
        EXPECT_EQ(elementSize, expected.elementSize);
    }
    const oxa::SerObjDescriptor* element = nullptr;
    if (expected.flags == flags::RecordVector) {
        ASSERT_EQ(entry.container->GetElementDescriptor(&element), oxa::result::Ok);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->typeId, expected.type);
    } else {
        EXPECT_EQ(entry.container->GetElementDescriptor(&element), oxa::result::NotFound);
    }
}

void ExpectField(const oxa::SerObjFieldDescriptor& entry, const FieldKind& expected)
{
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(std::string(entry.name == nullptr ? "(base)" : entry.name), expected.name);
    EXPECT_EQ(entry.type, expected.type);
    EXPECT_EQ(entry.flags, expected.flags);
    if (expected.width != 0) {
        EXPECT_EQ(entry.size, expected.width);
    }
    if (RefersToARecord(entry)) {
        const auto* referred = ReferredDescriptor(entry);
        ASSERT_NE(referred, nullptr);
        EXPECT_EQ(referred->typeId, expected.type);
    }
    if (entry.flags == flags::Vector || entry.flags == flags::RecordVector) {
        ExpectVector(entry, expected);
    }
}

class Records : public ::testing::TestWithParam<RecordCase>
{};

TEST_P(Records, AreDescribedAsTheHostReadsThem)
{
    const RecordCase& record = GetParam();
    ASSERT_NE(record.descriptor, nullptr);
    const oxa::SerObjDescriptor& descriptor = *record.descriptor;
    EXPECT_EQ(descriptor.typeId, record.typeId);
    EXPECT_STREQ(descriptor.typeName, record.name);
    if (sizeof(void*) == 4 || !SizeDependsOnThePlatform(descriptor)) {
        EXPECT_EQ(descriptor.size, record.size);
    }

    const auto entries = EntriesOf(descriptor);
    ASSERT_EQ(entries.size(), record.fields.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        ExpectField(*entries[index], record.fields[index]);
    }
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
