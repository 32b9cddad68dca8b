// TaskDrovanSettingsConverter as the host uses it whenever the anti-banner settings travel in
// their drovan form: field by field both ways, the users by their SIDs, and what a failure of the
// drovan heap or of a SID leaves behind.
#include "drovan/list.h"
#include "drovan/settings.h"
#include "drovan/types.h"
#include "host/core_services.h"
#include "host/drovan.h"
#include "host/tracer.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "services/anti_banner/task_control/task_drovan_settings_converter.h"
#include "task_control_test_host.h"
#include "tests/support/drovan_converter_host.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"
#include "wz/anti_banner/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using wz::anti_banner::ITaskDrovanSettingsConverter;
using wz::anti_banner::TaskPerUserSettings;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;
using wz::host::TraceRecord;
using wz::tests::Entry;
using wz::tests::Narrow;
using wz::tests::Sid;

oxa::bytes_t SystemSid()
{
    return wz::helpers::ConvertStringToSid(u"S-1-5-18");
}

oxa::bytes_t AccountSid()
{
    return wz::helpers::ConvertStringToSid(u"S-1-5-21-1004336348-1177238915-682003330-1001");
}

std::vector<std::string> Values(const ::drovan::cDrList<::drovan::cDrEnabledString16>& list)
{
    std::vector<std::string> values;
    for (const auto& entry : list) {
        values.push_back(Narrow(oxa::string16_t(entry.value.View())) + (entry.enabled == 1 ? "" : " (off)"));
    }
    return values;
}

// Every field differs from its default somewhere, and the texts leave 8 bits.
TaskSettings FilledSettings()
{
    TaskSettings settings;
    TaskUserSettings& defaults = settings.defaultUserSettings;
    defaults.usePartnersWhiteList = false;
    defaults.domainWhiteList.push_back(Entry("example.org"));
    defaults.domainWhiteList.push_back(Entry("bücher.example", false));
    defaults.requestUrlMaskBlackList.push_back(Entry("*/ads/*"));

    TaskUserSettings own;
    own.enabled = false;
    own.useDomainWhiteList = false;
    own.useRequestUrlMaskWhiteList = false;
    own.useRequestUrlMaskBlackList = false;
    own.requestUrlMaskWhiteList.push_back(Entry("http://www.example.com/ok/*", false));
    own.requestUrlMaskWhiteList.push_back(Entry("*.example.net/*"));
    settings.usersSettings.push_back({.user = AccountSid(), .settings = own});
    settings.usersSettings.push_back({.user = SystemSid(), .settings = {}});
    return settings;
}

class TaskDrovanSettingsConverter
    : public wz::test::DrovanConverterHost<ITaskDrovanSettingsConverter, wz::anti_banner::TaskDrovanSettingsConverter>
{};

TEST_F(TaskDrovanSettingsConverter, SaysSoWhenItIsMade)
{
    EXPECT_THAT(
        m_core.tracer.Records(),
        ElementsAre(TraceRecord{700, "wz::anti_banner::TaskDrovanSettingsConverter::TaskDrovanSettingsConverter"}));
}

TEST_F(TaskDrovanSettingsConverter, WritesEveryFieldInItsDrovanForm)
{
    const TaskSettings settings = FilledSettings();
    ::drovan::cDrAntiBannerTaskSettings drovan;

    ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);

    const auto& defaults = drovan.defaultUserSettings;
    EXPECT_EQ(defaults.enabled, 1U);
    EXPECT_EQ(defaults.useDomainWhiteList, 1U);
    EXPECT_EQ(defaults.usePartnersWhiteList, 0U);
    EXPECT_EQ(defaults.useRequestUrlMaskWhiteList, 1U);
    EXPECT_EQ(defaults.useRequestUrlMaskBlackList, 1U);
    EXPECT_THAT(Values(defaults.domainWhiteList), ElementsAre("example.org", "bücher.example (off)"));
    EXPECT_THAT(Values(defaults.requestUrlMaskWhiteList), ElementsAre());
    EXPECT_THAT(Values(defaults.requestUrlMaskBlackList), ElementsAre("*/ads/*"));
    EXPECT_EQ(defaults.user.View(), u"");

    ASSERT_EQ(drovan.usersSettings.size(), 2U);
    const auto& own = drovan.usersSettings[0];
    EXPECT_EQ(own.user.View(), u"S-1-5-21-1004336348-1177238915-682003330-1001");
    EXPECT_EQ(own.enabled, 0U);
    EXPECT_EQ(own.useDomainWhiteList, 0U);
    EXPECT_EQ(own.usePartnersWhiteList, 1U);
    EXPECT_EQ(own.useRequestUrlMaskWhiteList, 0U);
    EXPECT_EQ(own.useRequestUrlMaskBlackList, 0U);
    EXPECT_THAT(Values(own.requestUrlMaskWhiteList),
                ElementsAre("http://www.example.com/ok/* (off)", "*.example.net/*"));
    EXPECT_EQ(drovan.usersSettings[1].user.View(), u"S-1-5-18");
}

TEST_F(TaskDrovanSettingsConverter, KeepsEveryFieldOnTheWayToDrovanAndBack)
{
    const TaskSettings settings = FilledSettings();
    ::drovan::cDrAntiBannerTaskSettings drovan;
    TaskSettings back;

    ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
    ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &back), oxa::result::Ok);

    EXPECT_EQ(back, settings);
}

TEST_F(TaskDrovanSettingsConverter, ReadsOnlyAFlagOfOneAsTrue)
{
    ::drovan::cDrAntiBannerTaskSettings drovan;
    for (auto* user : {&drovan.defaultUserSettings, drovan.usersSettings.Append()}) {
        user->enabled = 2;
        user->useDomainWhiteList = 2;
        user->usePartnersWhiteList = 0xFFFFFFFF;
        user->useRequestUrlMaskWhiteList = 0;
        user->useRequestUrlMaskBlackList = 2;
        auto* entry = user->domainWhiteList.Append();
        entry->enabled = 2;
        ASSERT_EQ(entry->value.AssignText(u"example.org"), ::drovan::error::Ok);
    }
    ASSERT_EQ(drovan.usersSettings[0].user.AssignText("S-1-5-18"), ::drovan::error::Ok);
    TaskSettings settings;

    ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &settings), oxa::result::Ok);

    TaskUserSettings expected{.enabled = false,
                              .useDomainWhiteList = false,
                              .domainWhiteList = {Entry("example.org", false)},
                              .usePartnersWhiteList = false,
                              .useRequestUrlMaskWhiteList = false,
                              .requestUrlMaskWhiteList = {},
                              .useRequestUrlMaskBlackList = false,
                              .requestUrlMaskBlackList = {}};
    EXPECT_EQ(settings.defaultUserSettings, expected);
    ASSERT_EQ(settings.usersSettings.size(), 1U);
    EXPECT_EQ(settings.usersSettings[0].user, SystemSid());
    EXPECT_EQ(settings.usersSettings[0].settings, expected);
}

TEST_F(TaskDrovanSettingsConverter, AppendsTheDefaultListsAndReplacesTheUsersEitherWay)
{
    const TaskSettings settings = FilledSettings();
    ::drovan::cDrAntiBannerTaskSettings drovan;
    ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
    TaskSettings later;
    later.defaultUserSettings.domainWhiteList.push_back(Entry("example.info"));
    later.usersSettings.push_back({.user = SystemSid(), .settings = {}});

    ASSERT_EQ(m_converter->ConvertToDrovan(&later, &drovan), oxa::result::Ok);
    TaskSettings back;
    back.defaultUserSettings.domainWhiteList.push_back(Entry("example.com"));
    back.usersSettings.push_back({.user = AccountSid(), .settings = {}});
    back.usersSettings.push_back({.user = AccountSid(), .settings = {}});
    ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &back), oxa::result::Ok);

    EXPECT_THAT(Values(drovan.defaultUserSettings.domainWhiteList),
                ElementsAre("example.org", "bücher.example (off)", "example.info"));
    EXPECT_THAT(
        back.defaultUserSettings.domainWhiteList,
        ElementsAre(Entry("example.com"), Entry("example.org"), Entry("bücher.example", false), Entry("example.info")));
    EXPECT_THAT(back.usersSettings, ElementsAre(TaskPerUserSettings{.user = SystemSid(), .settings = {}}));
}

TEST_F(TaskDrovanSettingsConverter, FailsForAUserWhoseTextIsNoSidAfterTheUsersBefore)
{
    ::drovan::cDrAntiBannerTaskSettings drovan;
    ASSERT_EQ(drovan.usersSettings.Append()->user.AssignText("S-1-5-18"), ::drovan::error::Ok);
    ASSERT_EQ(drovan.usersSettings.Append()->user.AssignText("Administrator"), ::drovan::error::Ok);
    ASSERT_EQ(drovan.usersSettings.Append()->user.AssignText("S-1-5-19"), ::drovan::error::Ok);
    TaskSettings settings;

    EXPECT_EQ(m_converter->ConvertFromDrovan(&drovan, &settings), oxa::result::InvalidSid);

    EXPECT_THAT(settings.usersSettings, ElementsAre(Field(&TaskPerUserSettings::user, SystemSid())));
    EXPECT_THAT(m_core.tracer.Records(), Contains(Field(&TraceRecord::level, 300U)));
}

TEST_F(TaskDrovanSettingsConverter, FailsForASidWithoutTextFormAndKeepsTheUsers)
{
    TaskSettings settings = FilledSettings();
    ::drovan::cDrAntiBannerTaskSettings drovan;
    ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
    settings.usersSettings.push_back({.user = Sid({1, 2}), .settings = {}});

    EXPECT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::InvalidSid);

    ASSERT_EQ(drovan.usersSettings.size(), 2U);
    EXPECT_EQ(drovan.usersSettings[0].user.View(), u"S-1-5-21-1004336348-1177238915-682003330-1001");
}

// Whatever heap request fails, the call fails with the heap's code, every list holds all of its
// entries or none of them, and no block is left behind.
TEST_F(TaskDrovanSettingsConverter, FailsWholeWhenTheDrovanHeapRefusesAnyRequest)
{
    const TaskSettings settings = FilledSettings();
    std::uint32_t requests = 0;
    {
        ::drovan::cDrAntiBannerTaskSettings drovan;
        const std::uint32_t before = m_drovan.HeapRequests();
        ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
        requests = m_drovan.HeapRequests() - before;
    }
    ASSERT_GT(requests, 0U);
    const auto wholeOrEmpty = [](std::uint32_t size, std::uint32_t whole) { return size == 0 || size == whole; };
    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        ::drovan::cDrAntiBannerTaskSettings drovan;
        m_drovan.FailHeapRequest(failing);

        EXPECT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::OutOfMemory) << failing;

        m_drovan.FailHeapRequest(0);
        EXPECT_TRUE(wholeOrEmpty(drovan.defaultUserSettings.domainWhiteList.size(), 2)) << failing;
        EXPECT_TRUE(wholeOrEmpty(drovan.defaultUserSettings.requestUrlMaskBlackList.size(), 1)) << failing;
        ASSERT_TRUE(wholeOrEmpty(drovan.usersSettings.size(), 2)) << failing;
        if (drovan.usersSettings.size() != 0) {
            EXPECT_TRUE(wholeOrEmpty(drovan.usersSettings[0].requestUrlMaskWhiteList.size(), 2)) << failing;
        }
    }
}

TEST_F(TaskDrovanSettingsConverter, RefusesANullSourceOrTarget)
{
    const TaskSettings settings;
    TaskSettings target;
    ::drovan::cDrAntiBannerTaskSettings drovan;

    EXPECT_EQ(m_converter->ConvertFromDrovan(nullptr, &target), oxa::result::UnknownException);
    EXPECT_EQ(m_converter->ConvertFromDrovan(&drovan, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_converter->ConvertToDrovan(nullptr, &drovan), oxa::result::UnknownException);
    EXPECT_EQ(m_converter->ConvertToDrovan(&settings, nullptr), oxa::result::UnknownException);
}

TEST(TaskDrovanSettingsConverterCreation, FailsWithoutTheDrovanRoot)
{
    wz::host::CoreServices core;
    oxa::objptr_t<ITaskDrovanSettingsConverter> converter;

    EXPECT_NE(oxa::detail::CreateLocatorInstance<wz::anti_banner::TaskDrovanSettingsConverter>(
                  &core.locator, ITaskDrovanSettingsConverter::Iid, converter.ReceiveObject()),
              oxa::result::Ok);
    EXPECT_FALSE(converter);
}

} // namespace
