#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/anti_banner/user_settings/user_settings.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/enabled_string16.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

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

TEST(EnabledString16, EntriesThatDifferOnlyInTheirFlagAreDifferentButFoundByValueAlike)
{
    const EnabledString16 on{oxa::string16_t(u"example.org"), true};
    const EnabledString16 off{oxa::string16_t(u"example.org"), false};
    EXPECT_NE(on, off);
    EXPECT_EQ(on, (EnabledString16{oxa::string16_t(u"example.org"), true}));
    EXPECT_NE(on, (EnabledString16{oxa::string16_t(u"Example.org"), true}));

    oxa::types::vector_t<EnabledString16> list;
    list.push_back({oxa::string16_t(u"example.com"), true});
    list.push_back(off);
    list.push_back(on);
    EXPECT_EQ(wz::anti_banner::FindByValue(list, on.value), &list[1]);
    EXPECT_EQ(wz::anti_banner::FindByValue(list, oxa::string16_t(u"example.net")), nullptr);
    EXPECT_EQ(wz::anti_banner::FindByValue(list, oxa::string16_t(u"example.or")), nullptr);
}

class UserLookup : public ::testing::Test
{
protected:
    UserLookup()
    {
        TaskPerUserSettings longer{Bytes({1, 5, 0, 0, 7}), TaskUserSettings{}};
        longer.settings.useDomainWhiteList = false;
        TaskPerUserSettings shorter{Bytes({1, 5, 0, 0}), TaskUserSettings{}};
        shorter.settings.usePartnersWhiteList = false;
        m_settings.usersSettings.push_back(longer);
        m_settings.usersSettings.push_back(shorter);
        m_settings.defaultUserSettings.enabled = false;
    }

    TaskSettings m_settings;
};

TEST_F(UserLookup, TellsSidsThatShareAPrefixApartByLength)
{
    EXPECT_EQ(wz::anti_banner::FindUserEntry(m_settings, Bytes({1, 5, 0, 0})), &m_settings.usersSettings[1]);
    EXPECT_EQ(wz::anti_banner::FindUserEntry(m_settings, Bytes({1, 5, 0, 0, 7})), &m_settings.usersSettings[0]);
    EXPECT_EQ(wz::anti_banner::FindUserEntry(m_settings, Bytes({1, 5, 0})), nullptr);
    EXPECT_EQ(wz::anti_banner::FindUserEntry(m_settings, Bytes({1, 5, 0, 0, 7, 0})), nullptr);
}

TEST_F(UserLookup, GivesAUserWithoutAnEntryTheDefaultUsersSettings)
{
    const TaskSettings& settings = m_settings;
    EXPECT_EQ(&wz::anti_banner::UserSettingsOf(settings, Bytes({1, 5, 0, 0})), &settings.usersSettings[1].settings);
    EXPECT_EQ(&wz::anti_banner::UserSettingsOf(settings, Bytes({1, 5})), &settings.defaultUserSettings);
}

TEST_F(UserLookup, MakesAnEntryFromTheDefaultUsersSettingsOnlyWhenThereIsNone)
{
    EXPECT_EQ(&wz::anti_banner::UserEntryFor(m_settings, Bytes({1, 5, 0, 0})), &m_settings.usersSettings[1]);
    ASSERT_EQ(m_settings.usersSettings.size(), 2U);

    const TaskPerUserSettings& added = wz::anti_banner::UserEntryFor(m_settings, Bytes({1, 5, 0, 9}));
    ASSERT_EQ(m_settings.usersSettings.size(), 3U);
    EXPECT_EQ(&added, &m_settings.usersSettings[2]);
    EXPECT_EQ(added.user, Bytes({1, 5, 0, 9}));
    EXPECT_EQ(added.settings, m_settings.defaultUserSettings);
}

} // namespace
