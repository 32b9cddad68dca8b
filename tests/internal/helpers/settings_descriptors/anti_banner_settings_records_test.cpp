#include "host/core_services.h"
#include "host/descriptor_registry.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "oxa/json.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/enabled_string16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

using oxa::ser::DescriptorOf;
using wz::EnabledString16;
using wz::anti_banner::TaskPerUserSettings;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;

oxa::bytes_t Bytes(std::initializer_list<unsigned char> bytes)
{
    oxa::bytes_t result;
    result.append(bytes.begin(), bytes.end());
    return result;
}

// The host's JSON services over the descriptors of the settings records.
class SettingsJson : public ::testing::Test
{
protected:
    SettingsJson()
    {
        m_host.locator.Publish<oxa::ISerObjDescriptorRegistry>(m_registry.Get());
        m_host.locator.Publish<oxa::IJsonWriterFactory>(m_writers.Get());
        m_host.locator.Publish<oxa::IJsonSerializer>(m_printer.Get());
    }

    std::string Json(const TaskSettings& settings)
    {
        const wz::helpers::SerializationServices services(&m_host.locator);
        return std::string(wz::helpers::SerializableToJson(services, settings).view());
    }

private:
    const oxa::SerObjDescriptor* m_known[4] = {DescriptorOf<TaskSettings>(), DescriptorOf<TaskPerUserSettings>(),
                                               DescriptorOf<TaskUserSettings>(), DescriptorOf<EnabledString16>()};
    oxa::objptr_t<oxa::ISerObjDescriptorRegistry> m_registry = wz::host::CreateDescriptorRegistry(m_known);
    oxa::objptr_t<oxa::IJsonWriterFactory> m_writers = wz::host::CreateJsonWriterFactory();
    oxa::objptr_t<oxa::IJsonSerializer> m_printer = wz::host::CreateJsonSerializer();
    wz::host::CoreServices m_host;
};

TEST_F(SettingsJson, OfTheDefaultsHasNoUsersAndADefaultUserWithEveryFlagOn)
{
    EXPECT_EQ(Json(TaskSettings()), "{\n"
                                    "  \"usersSettings\": [],\n"
                                    "  \"defaultUserSettings\": {\n"
                                    "    \"enabled\": true,\n"
                                    "    \"useDomainWhiteList\": true,\n"
                                    "    \"domainWhiteList\": [],\n"
                                    "    \"usePartnersWhiteList\": true,\n"
                                    "    \"useRequestUrlMaskWhiteList\": true,\n"
                                    "    \"requestUrlMaskWhiteList\": [],\n"
                                    "    \"useRequestUrlMaskBlackList\": true,\n"
                                    "    \"requestUrlMaskBlackList\": []\n"
                                    "  }\n"
                                    "}");
}

TEST_F(SettingsJson, NamesEveryFieldOfAUserAndOfAnEntry)
{
    TaskSettings settings;
    TaskPerUserSettings user;
    user.user = Bytes({1, 2});
    user.settings.enabled = false;
    user.settings.usePartnersWhiteList = false;
    user.settings.requestUrlMaskBlackList.push_back({oxa::string16_t(u"ads.example.net"), false});
    settings.usersSettings.push_back(user);
    settings.defaultUserSettings.domainWhiteList.push_back({oxa::string16_t(u"example.org"), true});

    EXPECT_EQ(Json(settings), "{\n"
                              "  \"usersSettings\": [\n"
                              "    {\n"
                              "      \"user\": [\n"
                              "        1,\n"
                              "        2\n"
                              "      ],\n"
                              "      \"settings\": {\n"
                              "        \"enabled\": false,\n"
                              "        \"useDomainWhiteList\": true,\n"
                              "        \"domainWhiteList\": [],\n"
                              "        \"usePartnersWhiteList\": false,\n"
                              "        \"useRequestUrlMaskWhiteList\": true,\n"
                              "        \"requestUrlMaskWhiteList\": [],\n"
                              "        \"useRequestUrlMaskBlackList\": true,\n"
                              "        \"requestUrlMaskBlackList\": [\n"
                              "          {\n"
                              "            \"value\": \"ads.example.net\",\n"
                              "            \"enabled\": false\n"
                              "          }\n"
                              "        ]\n"
                              "      }\n"
                              "    }\n"
                              "  ],\n"
                              "  \"defaultUserSettings\": {\n"
                              "    \"enabled\": true,\n"
                              "    \"useDomainWhiteList\": true,\n"
                              "    \"domainWhiteList\": [\n"
                              "      {\n"
                              "        \"value\": \"example.org\",\n"
                              "        \"enabled\": true\n"
                              "      }\n"
                              "    ],\n"
                              "    \"usePartnersWhiteList\": true,\n"
                              "    \"useRequestUrlMaskWhiteList\": true,\n"
                              "    \"requestUrlMaskWhiteList\": [],\n"
                              "    \"useRequestUrlMaskBlackList\": true,\n"
                              "    \"requestUrlMaskBlackList\": []\n"
                              "  }\n"
                              "}");
}

struct DescribedType
{
    const char* name;
    const oxa::SerObjDescriptor* descriptor;
    oxa::type_id_t typeId;
    std::uint32_t size;
};

class SettingsDescriptor : public ::testing::TestWithParam<DescribedType>
{};

TEST_P(SettingsDescriptor, CarriesTheTypeIdNameAndSize)
{
    ASSERT_NE(GetParam().descriptor, nullptr);
    EXPECT_EQ(GetParam().descriptor->typeId, GetParam().typeId);
    EXPECT_STREQ(GetParam().descriptor->typeName, GetParam().name);
    EXPECT_EQ(GetParam().descriptor->size, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Records, SettingsDescriptor,
                         ::testing::Values(DescribedType{"TaskSettings", DescriptorOf<TaskSettings>(), 0x5B226435,
                                                         sizeof(TaskSettings)},
                                           DescribedType{"TaskPerUserSettings", DescriptorOf<TaskPerUserSettings>(),
                                                         0x6873253C, sizeof(TaskPerUserSettings)},
                                           DescribedType{"TaskUserSettings", DescriptorOf<TaskUserSettings>(),
                                                         0x26D37634, sizeof(TaskUserSettings)},
                                           DescribedType{"EnabledString16", DescriptorOf<EnabledString16>(), 0xC243348A,
                                                         sizeof(EnabledString16)}),
                         [](const auto& example) { return std::string(example.param.name); });

// The field entry of `descriptor` called `name`; null when there is none.
const oxa::SerObjFieldDescriptor* FieldOf(const oxa::SerObjDescriptor* descriptor, const std::string& name)
{
    for (const oxa::SerObjFieldDescriptor* field = descriptor->fields; field->flags != oxa::ser_flags::End; ++field) {
        if (field->name != nullptr && name == field->name) {
            return field;
        }
    }
    return nullptr;
}

struct FieldEntry
{
    const oxa::SerObjDescriptor* descriptor;
    const char* name;
    std::uint32_t type;
    std::uint32_t flags;
};

class SettingsFieldEntry : public ::testing::TestWithParam<FieldEntry>
{};

TEST_P(SettingsFieldEntry, NamesTheFieldsTypeAndKind)
{
    const oxa::SerObjFieldDescriptor* field = FieldOf(GetParam().descriptor, GetParam().name);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->type, GetParam().type);
    EXPECT_EQ(field->flags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsFieldEntry,
    ::testing::Values(FieldEntry{DescriptorOf<TaskSettings>(), "usersSettings", 0x6873253C, 0x12000},
                      FieldEntry{DescriptorOf<TaskSettings>(), "defaultUserSettings", 0x26D37634, 0x20010000},
                      FieldEntry{DescriptorOf<TaskPerUserSettings>(), "user", 0x0F, 0x2000},
                      FieldEntry{DescriptorOf<TaskPerUserSettings>(), "settings", 0x26D37634, 0x20010000},
                      FieldEntry{DescriptorOf<TaskUserSettings>(), "enabled", 0x26, 0},
                      FieldEntry{DescriptorOf<TaskUserSettings>(), "domainWhiteList", 0xC243348A, 0x12000},
                      FieldEntry{DescriptorOf<TaskUserSettings>(), "requestUrlMaskWhiteList", 0xC243348A, 0x12000},
                      FieldEntry{DescriptorOf<TaskUserSettings>(), "requestUrlMaskBlackList", 0xC243348A, 0x12000},
                      FieldEntry{DescriptorOf<EnabledString16>(), "value", 0x40, 0},
                      FieldEntry{DescriptorOf<EnabledString16>(), "enabled", 0x26, 0}),
    [](const auto& example) { return std::string(example.param.descriptor->typeName) + "_" + example.param.name; });

TEST(SettingsListHelper, GrowsWithEnabledEntriesAndRefusesAnIndexOutOfRange)
{
    const oxa::SerObjFieldDescriptor* field = FieldOf(DescriptorOf<TaskUserSettings>(), "domainWhiteList");
    ASSERT_NE(field, nullptr);
    const oxa::SerVectorHelper& helper = *field->container;
    TaskUserSettings settings;
    void* list = &settings.domainWhiteList;

    ASSERT_EQ(helper.Resize(list, 2), oxa::result::Ok);
    std::uint32_t count = 0;
    ASSERT_EQ(helper.GetSize(list, &count), oxa::result::Ok);
    EXPECT_EQ(count, 2U);
    void* element = nullptr;
    ASSERT_EQ(helper.GetElement(list, 1, &element), oxa::result::Ok);
    EXPECT_EQ(*static_cast<EnabledString16*>(element), (EnabledString16{oxa::string16_t(), true}));
    EXPECT_EQ(helper.GetElement(list, 2, &element), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetElement(nullptr, 0, &element), oxa::result::InvalidArgument);
    const oxa::SerObjDescriptor* elements = nullptr;
    ASSERT_EQ(helper.GetElementDescriptor(&elements), oxa::result::Ok);
    EXPECT_EQ(elements, DescriptorOf<EnabledString16>());
    std::uint32_t size = 0;
    ASSERT_EQ(helper.GetElementSize(&size), oxa::result::Ok);
    EXPECT_EQ(size, sizeof(EnabledString16));
}

TEST(SettingsOperations, CreateCopiesAssignAndDestroyAWholeRecord)
{
    const oxa::SerObjDescriptorHelper& operations = *DescriptorOf<TaskSettings>()->operations;
    TaskSettings settings;
    settings.usersSettings.push_back({Bytes({1, 5, 0, 0}), TaskUserSettings{}});
    settings.defaultUserSettings.useRequestUrlMaskBlackList = false;
    settings.defaultUserSettings.requestUrlMaskWhiteList.push_back({oxa::string16_t(u"*/ok/*"), false});

    void* fresh = operations.Create(nullptr, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*static_cast<TaskSettings*>(fresh), TaskSettings());
    void* copy = operations.Create(&settings, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*static_cast<TaskSettings*>(copy), settings);
    ASSERT_EQ(operations.Assign(copy, fresh), oxa::result::Ok);
    EXPECT_EQ(*static_cast<TaskSettings*>(fresh), settings);
    EXPECT_EQ(operations.Assign(nullptr, fresh), oxa::result::InvalidArgument);

    for (void* record : {fresh, copy}) {
        operations.Destroy(record);
        oxa::FreeMemory(nullptr, record);
    }
}

} // namespace
