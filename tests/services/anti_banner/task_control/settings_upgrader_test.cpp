// SettingsUpgrader as the host runs it once after an update: the "AdBlocker" profile of the old
// drovan settings store becomes the "AntiBannerTask" settings of the new store, or nothing is
// written.
#include "app_core/facade/settings_upgrade.h"
#include "drovan/host_types.h"
#include "drovan/root.h"
#include "drovan/settings.h"
#include "drovan/types.h"
#include "host/core_services.h"
#include "host/drovan.h"
#include "host/settings_stores.h"
#include "host/tracer.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "services/anti_banner/task_control/task_control_factories.h"
#include "task_control_test_host.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"
#include "wz/anti_banner/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using app_core::facade::upgrade::ISettingsUpgrader;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::Not;
using wz::anti_banner::TaskPerUserSettings;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;
using wz::host::TraceRecord;
using wz::tests::Entry;

constexpr const char* OldProfile = "AdBlocker";
constexpr const char* NewProfile = "AntiBannerTask";

oxa::bytes_t SystemSid()
{
    return wz::helpers::ConvertStringToSid(u"S-1-5-18");
}

oxa::bytes_t AccountSid()
{
    return wz::helpers::ConvertStringToSid(u"S-1-5-21-1004336348-1177238915-682003330-1001");
}

using OldList = std::vector<std::pair<const char16_t*, std::uint32_t>>;

// One user of an old profile: a null item when `name` is null.
struct OldUser
{
    const char16_t* name = nullptr;
    std::uint32_t enabled = 1;
    OldList whiteList;
    OldList blackList;
};

OldUser User(const char16_t* name, std::uint32_t enabled = 1, OldList whiteList = {}, OldList blackList = {})
{
    return {name, enabled, std::move(whiteList), std::move(blackList)};
}

::drovan::cSerializable* MadeByRoot(::drovan::type_id_t typeId)
{
    ::drovan::cSerializable* object = nullptr;
    EXPECT_EQ(::drovan::GlobalRoot()->CreateObject(typeId, &object), ::drovan::error::Ok);
    return object;
}

void Fill(::drovan::cDrList<::drovan::cEnabledStrItem>& list, const OldList& items)
{
    for (const auto& [value, enabled] : items) {
        ::drovan::cEnabledStrItem* item = list.Append();
        item->enabled = enabled;
        EXPECT_EQ(item->value.AssignText(value), ::drovan::error::Ok);
    }
}

// The settings object of `user`, as the old framework made it.
::drovan::cSerializable* OldUserSettings(const OldUser& user)
{
    auto* settings =
        static_cast<::drovan::cAntibannerUserSettings*>(MadeByRoot(::drovan::AntibannerUserSettingsTypeId));
    settings->enabled = user.enabled;
    Fill(settings->whiteList, user.whiteList);
    Fill(settings->blackList, user.blackList);
    return settings;
}

// A profile of `users`; each item holds `settingsOf(user)`, which the item frees.
template <class SettingsOf>
::drovan::cAntibannerTaskSettings OldSettings(const std::vector<OldUser>& users, SettingsOf&& settingsOf)
{
    ::drovan::cAntibannerTaskSettings profile;
    for (const OldUser& user : users) {
        auto* element = profile.users.Append();
        if (user.name == nullptr) {
            continue;
        }
        auto* item = static_cast<::drovan::cPerUserSettingsItem*>(MadeByRoot(::drovan::PerUserSettingsItemTypeId));
        EXPECT_EQ(item->userName.AssignText(user.name), ::drovan::error::Ok);
        item->settings.object = settingsOf(user);
        element->object = item;
    }
    return profile;
}

::drovan::cAntibannerTaskSettings OldSettings(const std::vector<OldUser>& users)
{
    return OldSettings(users, OldUserSettings);
}

class SettingsUpgrader : public ::testing::Test
{
protected:
    SettingsUpgrader()
    {
        m_newStore.AddProfile(NewProfile);
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(wz::anti_banner::GetTaskControlFactory(&m_core.locator, wz::anti_banner::SettingsUpgraderClassId,
                                                         factory.Receive()),
                  oxa::result::Ok);
        EXPECT_EQ(factory->CreateInstance(&m_core.locator, ISettingsUpgrader::Iid, m_upgrader.ReceiveObject()),
                  oxa::result::Ok);
    }
    ~SettingsUpgrader() override
    {
        m_upgrader.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    // Upgrades, and checks that the upgrader freed every drovan block it took.
    oxa::result_t Upgrade()
    {
        const std::size_t blocksBefore = m_drovan.LiveBlocks();
        const oxa::result_t result = m_upgrader->Upgrade(nullptr, &m_oldStore, nullptr, &m_newStore);
        EXPECT_EQ(m_drovan.LiveBlocks(), blocksBefore);
        return result;
    }
    TaskSettings Upgraded() const
    {
        const oxa::SerObjHolder kept = m_newStore.Settings(NewProfile);
        EXPECT_EQ(kept.Descriptor(), oxa::ser::DescriptorOf<TaskSettings>());
        if (kept.Object() == nullptr) {
            ADD_FAILURE() << "no settings were written";
            return {};
        }
        return *static_cast<const TaskSettings*>(kept.Object());
    }
    std::vector<std::string> InfoTexts() const
    {
        std::vector<std::string> texts;
        for (const TraceRecord& record : m_core.tracer.Records()) {
            if (record.level == 700) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    wz::host::CoreServices m_core;
    // Outlives the old store, which keeps its copies on the drovan heap.
    wz::host::DrovanHost m_drovan{m_core.locator};
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    wz::host::DrovanSettingsStore m_oldStore;
    wz::host::SettingsStore m_newStore;
    oxa::objptr_t<ISettingsUpgrader> m_upgrader;
};

TEST_F(SettingsUpgrader, TakesTheDefaultUsersSettingsFromTheDefaultItem)
{
    m_oldStore.SetProfile(
        OldProfile, OldSettings({User(u".DEFAULT", 0, {{u"http://www.example.org/ok/*", 1}, {u"*.example.net/*", 0}},
                                      {{u"*/ads/*", 1}})}));

    EXPECT_EQ(Upgrade(), oxa::result::Ok);

    TaskSettings expected;
    expected.defaultUserSettings.enabled = false;
    expected.defaultUserSettings.requestUrlMaskWhiteList = {Entry("http://www.example.org/ok/*"),
                                                            Entry("*.example.net/*", false)};
    expected.defaultUserSettings.requestUrlMaskBlackList = {Entry("*/ads/*")};
    EXPECT_EQ(Upgraded(), expected);
    EXPECT_THAT(InfoTexts(), ElementsAre("SettingsUpgrader created", "wz::anti_banner::SettingsUpgrader::Upgrade",
                                         "Convert drovan settings to OXA", "Set converted settings up...",
                                         "Converted settings set up"));
}

TEST_F(SettingsUpgrader, KeepsTheUsersInTheirOrderAndDropsTheSystemsNames)
{
    m_oldStore.SetProfile(
        OldProfile, OldSettings({User(nullptr), User(u"S-1-5-18", 1, {{u"*.example.org/*", 1}}), User(u".SYSTEM", 0),
                                 User(u".default", 0), User(u"", 1, {}, {{u"*/banner/*", 2}}),
                                 User(u"S-1-5-21-1004336348-1177238915-682003330-1001", 2)}));

    EXPECT_EQ(Upgrade(), oxa::result::Ok);

    const TaskSettings upgraded = Upgraded();
    TaskUserSettings defaults;
    defaults.requestUrlMaskBlackList = {Entry("*/banner/*", false)};
    EXPECT_EQ(upgraded.defaultUserSettings, defaults);
    TaskUserSettings system;
    system.requestUrlMaskWhiteList = {Entry("*.example.org/*")};
    TaskUserSettings account;
    account.enabled = false;
    EXPECT_THAT(upgraded.usersSettings, ElementsAre(TaskPerUserSettings{.user = SystemSid(), .settings = system},
                                                    TaskPerUserSettings{.user = AccountSid(), .settings = account}));
}

struct BrokenProfile
{
    const char* name;
    ::drovan::cAntibannerTaskSettings (*profile)();
    oxa::result_t code;
};

class SettingsUpgraderBrokenProfile : public SettingsUpgrader, public ::testing::WithParamInterface<BrokenProfile>
{};

TEST_P(SettingsUpgraderBrokenProfile, FailsAndWritesNothing)
{
    m_oldStore.SetProfile(OldProfile, GetParam().profile());

    EXPECT_EQ(Upgrade(), GetParam().code);

    EXPECT_EQ(m_newStore.Writes(), 0U);
    EXPECT_THAT(m_core.tracer.Records(), Contains(Field(&TraceRecord::level, 300U)));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SettingsUpgraderBrokenProfile,
    ::testing::Values(BrokenProfile{"NameThatIsNoSid",
                                    [] { return OldSettings({User(u"S-1-5-18"), User(u"Administrator")}); },
                                    oxa::result::InvalidSid},
                      BrokenProfile{"UserWithoutSettings",
                                    [] {
                                        return OldSettings(
                                            {User(u"S-1-5-18")},
                                            [](const OldUser&) -> ::drovan::cSerializable* { return nullptr; });
                                    },
                                    oxa::result::UnknownException},
                      BrokenProfile{"SettingsOfAnotherType",
                                    [] {
                                        return OldSettings({User(u".DEFAULT")}, [](const OldUser&) {
                                            return MadeByRoot(::drovan::cDrEnabledString16::TypeId);
                                        });
                                    },
                                    oxa::result::UnknownException}),
    [](const auto& example) { return std::string(example.param.name); });

TEST_F(SettingsUpgrader, RefusesAnOldProfileOfAnotherType)
{
    m_oldStore.SetProfile(OldProfile, ::drovan::cTaskSettings());

    EXPECT_EQ(Upgrade(), oxa::result::UnknownException);
    EXPECT_EQ(m_newStore.Writes(), 0U);
}

TEST_F(SettingsUpgrader, DoesNothingWithoutAnOldProfile)
{
    EXPECT_EQ(Upgrade(), oxa::result::Ok);

    EXPECT_EQ(m_newStore.Writes(), 0U);
    EXPECT_THAT(InfoTexts(), Contains("No settings for AdBlocker are provided. Do nothing."));
}

TEST_F(SettingsUpgrader, DoesNothingWithoutANewProfile)
{
    m_oldStore.SetProfile(OldProfile, OldSettings({User(u".DEFAULT")}));
    wz::host::SettingsStore otherStore;

    EXPECT_EQ(m_upgrader->Upgrade(nullptr, &m_oldStore, nullptr, &otherStore), oxa::result::Ok);

    EXPECT_EQ(otherStore.Writes(), 0U);
    const std::vector<std::string> texts = InfoTexts();
    EXPECT_THAT(texts, Contains("There is no profile with name AntiBannerTask in new settings' store. Do nothing."));
    EXPECT_THAT(texts, Not(Contains("Converted settings set up")));
}

TEST_F(SettingsUpgrader, AnswersTheFailureOfEitherStore)
{
    m_oldStore.SetProfile(OldProfile, OldSettings({User(u".DEFAULT")}));
    m_newStore.Fail(oxa::result::AccessDenied);
    EXPECT_EQ(Upgrade(), oxa::result::AccessDenied);

    m_oldStore.Fail(oxa::result::InvalidState);
    EXPECT_EQ(Upgrade(), oxa::result::InvalidState);
    EXPECT_EQ(m_newStore.Writes(), 0U);
}

TEST_F(SettingsUpgrader, RefusesMissingStoresAndAnOldStoreWithoutDrovanSettings)
{
    EXPECT_EQ(m_upgrader->Upgrade(nullptr, nullptr, nullptr, &m_newStore), oxa::result::UnknownException);
    EXPECT_EQ(m_upgrader->Upgrade(nullptr, &m_oldStore, nullptr, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_upgrader->Upgrade(nullptr, &m_newStore, nullptr, &m_newStore), oxa::result::UnknownException);
    EXPECT_EQ(m_newStore.Writes(), 0U);
}

} // namespace
