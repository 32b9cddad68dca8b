#include "drovan/host_types.h"
#include "drovan/settings.h"
#include "internal/helpers/drovan/url_matching_rule.h"
#include "internal/oxa/exception.h"
#include "structure_cases.h"
#include "structure_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace drovan::test {
namespace {

constexpr type_id_t PolicyId = 0x600;
constexpr type_id_t TaskId = 0x200;
constexpr type_id_t EnabledStringId = 0x3DBCCB75;
constexpr type_id_t UserSettingsId = 0xD92C89CB;
constexpr type_id_t AntiBannerTaskId = 0x5B226435;
constexpr type_id_t PerUserId = 0x500;
constexpr type_id_t AntibannerId = 0x59DB5000;
constexpr type_id_t ItemId = 0x300;
constexpr type_id_t RuleId = 0xA2828F85;
constexpr type_id_t TrackingId = 0x4A8C59DB;
constexpr type_id_t TaskHeaderId = 0x161600;
// The host's own types.
constexpr type_id_t HostPerUserItemId = 0x400;
constexpr type_id_t HostAntibannerUserId = 0x59DB5100;
constexpr type_id_t HostProtectionObjectId = 0xF1A00;

constexpr std::array AllIds{
    PolicyId, TaskId, EnabledStringId, UserSettingsId, AntiBannerTaskId,  PerUserId,           AntibannerId,
    ItemId,   RuleId, TrackingId,      TaskHeaderId,   HostPerUserItemId, HostAntibannerUserId};

using SettingsTypes = DrovanTable<TypeRow>;

TEST_P(SettingsTypes, StandInTheTypeTree)
{
    GetParam().check(GetParam(), AllIds);
}

INSTANTIATE_TEST_SUITE_P(
    Tree, SettingsTypes,
    ::testing::Values(
        TypeRow{"PolicySettings", PolicyId, {PolicyId}, CheckType<cPolicySettings>},
        TypeRow{"TaskSettings", TaskId, {TaskId, PolicyId}, CheckType<cTaskSettings>},
        TypeRow{"EnabledString", EnabledStringId, {EnabledStringId, TaskId, PolicyId}, CheckType<cDrEnabledString16>},
        TypeRow{"UserSettings",
                UserSettingsId,
                {UserSettingsId, TaskId, PolicyId},
                CheckType<cDrAntiBannerTaskUserSettings>},
        TypeRow{"AntiBannerTask",
                AntiBannerTaskId,
                {AntiBannerTaskId, TaskId, PolicyId},
                CheckType<cDrAntiBannerTaskSettings>},
        TypeRow{"PerUser", PerUserId, {PerUserId, TaskId, PolicyId}, CheckType<cTaskSettingsPerUser>},
        TypeRow{"Antibanner",
                AntibannerId,
                {AntibannerId, PerUserId, TaskId, PolicyId},
                CheckType<cAntibannerTaskSettings>},
        TypeRow{"EnabledStrItem", ItemId, {ItemId}, CheckType<cEnabledStrItem>},
        TypeRow{"UrlMatchingRule", RuleId, {RuleId, TaskId, PolicyId}, CheckType<cDrUrlMatchingRule>},
        TypeRow{"TrackingService", TrackingId, {TrackingId, TaskId, PolicyId}, CheckType<cDrTrackingServiceSettings>},
        TypeRow{"HostPerUserItem", HostPerUserItemId, {HostPerUserItemId}, CheckType<cPerUserSettingsItem>},
        TypeRow{"HostAntibannerUser", HostAntibannerUserId, {HostAntibannerUserId}, CheckType<cAntibannerUserSettings>},
        TypeRow{
            "HostProtectionObject", HostProtectionObjectId, {HostProtectionObjectId}, CheckType<cProtectionObject>}),
    RowName<TypeRow>);

// Policy words, object pointer, task word.
std::vector<std::uint64_t> TaskDefaults()
{
    return Numbers({Repeat(8, 0), {0, 1}});
}

using SettingsDefaults = DrovanTable<DefaultsRow>;

TEST_P(SettingsDefaults, AreTheHostFrameworks)
{
    EXPECT_EQ(GetParam().flatten(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, SettingsDefaults,
    ::testing::Values(
        DefaultsRow{"PolicySettings", {Repeat(8, 0), {}}, DefaultFlat<cPolicySettings>},
        DefaultsRow{"TaskSettings", {TaskDefaults(), {}}, DefaultFlat<cTaskSettings>},
        DefaultsRow{"EnabledString", {Numbers({TaskDefaults(), {0}}), EmptyTexts(1)}, DefaultFlat<cDrEnabledString16>},
        // Enabled, the three use-flags and the partners flag are on; the lists are empty.
        DefaultsRow{"UserSettings",
                    {Numbers({TaskDefaults(), {1, 1, 0, 1, 1, 0, 1, 0}}), EmptyTexts(1)},
                    DefaultFlat<cDrAntiBannerTaskUserSettings>},
        // No users, and the default user's settings as a user's.
        DefaultsRow{"AntiBannerTask",
                    {Numbers({TaskDefaults(), {0}, TaskDefaults(), {1, 1, 0, 1, 1, 0, 1, 0}}), EmptyTexts(1)},
                    DefaultFlat<cDrAntiBannerTaskSettings>},
        DefaultsRow{"PerUser", {Numbers({TaskDefaults(), {0}}), {}}, DefaultFlat<cTaskSettingsPerUser>},
        DefaultsRow{
            "Antibanner", {Numbers({TaskDefaults(), {0, 0, 0}}), EmptyTexts(1)}, DefaultFlat<cAntibannerTaskSettings>},
        DefaultsRow{"EnabledStrItem", {{0}, EmptyTexts(1)}, DefaultFlat<cEnabledStrItem>},
        DefaultsRow{
            "UrlMatchingRule", {Numbers({TaskDefaults(), {0}}), EmptyTexts(1)}, DefaultFlat<cDrUrlMatchingRule>},
        DefaultsRow{
            "TrackingService", {Numbers({TaskDefaults(), {0, 2}}), {}}, DefaultFlat<cDrTrackingServiceSettings>},
        DefaultsRow{"HostPerUserItem", {{0}, EmptyTexts(1)}, DefaultFlat<cPerUserSettingsItem>},
        DefaultsRow{"HostAntibannerUser", {{0, 0, 0}, {}}, DefaultFlat<cAntibannerUserSettings>},
        DefaultsRow{"HostProtectionObject", {}, DefaultFlat<cProtectionObject>}),
    RowName<DefaultsRow>);

constexpr error_t Ok = error::Ok;
constexpr error_t Strict = error::StrictTypeMismatch;
constexpr error_t Unrelated = error::NotAssignable;

using SettingsAssign = DrovanTable<AssignRow>;

TEST_P(SettingsAssign, CopiesTheSharedPartsOnly)
{
    GetParam().check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Chains, SettingsAssign,
    ::testing::Values(AssignRow{"TaskFromPolicy", Call::Assign, false, Ok, PolicyId,
                                CheckAssign<cTaskSettings, cPolicySettings>},
                      AssignRow{"TaskFromPolicyStrict", Call::Assign, true, Strict, AnyTypeId,
                                CheckAssign<cTaskSettings, cPolicySettings>},
                      AssignRow{"TaskFromTaskHeader", Call::Assign, false, Unrelated, AnyTypeId,
                                CheckAssign<cTaskSettings, cTaskHeader>},
                      AssignRow{"EnabledStringFromUser", Call::Assign, false, Ok, TaskId,
                                CheckAssign<cDrEnabledString16, cDrAntiBannerTaskUserSettings>},
                      AssignRow{"EnabledStringFromUserStrict", Call::Assign, true, Strict, AnyTypeId,
                                CheckAssign<cDrEnabledString16, cDrAntiBannerTaskUserSettings>},
                      AssignRow{"ItemFromEnabledString", Call::Assign, false, Unrelated, AnyTypeId,
                                CheckAssign<cEnabledStrItem, cDrEnabledString16>},
                      AssignRow{"UserFromUser", Call::Assign, true, Ok, UserSettingsId,
                                CheckAssign<cDrAntiBannerTaskUserSettings, cDrAntiBannerTaskUserSettings>},
                      AssignRow{"UserProbed", Call::Probe, false, Ok, AnyTypeId,
                                CheckAssign<cDrAntiBannerTaskUserSettings, cDrAntiBannerTaskUserSettings>},
                      AssignRow{"UserProbedFromTask", Call::Probe, false, Ok, AnyTypeId,
                                CheckAssign<cDrAntiBannerTaskUserSettings, cTaskSettings>},
                      AssignRow{"UserProbedUnrelated", Call::Probe, false, Unrelated, AnyTypeId,
                                CheckAssign<cDrAntiBannerTaskUserSettings, cEnabledStrItem>},
                      AssignRow{"AntibannerFromAntibanner", Call::Assign, false, Ok, AntibannerId,
                                CheckAssign<cAntibannerTaskSettings, cAntibannerTaskSettings>},
                      AssignRow{"AntibannerFromPerUser", Call::Assign, false, Ok, PerUserId,
                                CheckAssign<cAntibannerTaskSettings, cTaskSettingsPerUser>},
                      AssignRow{"AntibannerFromPerUserStrict", Call::Assign, true, Strict, AnyTypeId,
                                CheckAssign<cAntibannerTaskSettings, cTaskSettingsPerUser>},
                      AssignRow{"AntibannerFromUser", Call::Assign, false, Ok, TaskId,
                                CheckAssign<cAntibannerTaskSettings, cDrAntiBannerTaskUserSettings>},
                      AssignRow{"PerUserFromAntibanner", Call::Assign, true, Ok, PerUserId,
                                CheckAssign<cTaskSettingsPerUser, cAntibannerTaskSettings>},
                      AssignRow{"RuleFromTracking", Call::Assign, false, Ok, TaskId,
                                CheckAssign<cDrUrlMatchingRule, cDrTrackingServiceSettings>},
                      AssignRow{"RuleCopiedToRule", Call::CopyTo, true, Ok, RuleId,
                                CheckAssign<cDrUrlMatchingRule, cDrUrlMatchingRule>},
                      AssignRow{"TrackingCopiedToTracking", Call::CopyTo, false, Ok, TrackingId,
                                CheckAssign<cDrTrackingServiceSettings, cDrTrackingServiceSettings>},
                      AssignRow{"TrackingCopiedFromPolicyStrict", Call::CopyTo, true, Strict, AnyTypeId,
                                CheckAssign<cDrTrackingServiceSettings, cPolicySettings>},
                      AssignRow{"HostItemFromHostItem", Call::Assign, true, Ok, HostPerUserItemId,
                                CheckAssign<cPerUserSettingsItem, cPerUserSettingsItem>},
                      AssignRow{"HostUserFromItem", Call::Assign, false, Unrelated, AnyTypeId,
                                CheckAssign<cAntibannerUserSettings, cEnabledStrItem>}),
    RowName<AssignRow>);

using DrovanSettings = DrovanStructureTest;

TEST_F(DrovanSettings, CopiesStartWithTheirOwnHeaderWord)
{
    cDrAntiBannerTaskUserSettings source;
    Scribble(source);
    source.header = 7;
    cDrAntiBannerTaskUserSettings copy(source);
    EXPECT_EQ(copy.header, 1U);
    EXPECT_EQ(Flatten(copy), Flatten(source));
    EXPECT_EQ(Slots<cSerializable>(copy)->Assign(&source, true, false), error::Ok);
    EXPECT_EQ(copy.header, 1U);
}

TEST_F(DrovanSettings, PerUserFormsNameTheTypeOfTheirUsersSettings)
{
    const cTaskSettingsPerUser perUser;
    const cAntibannerTaskSettings antibanner;
    EXPECT_EQ(Slots<const cTaskSettingsPerUser>(perUser)->GetUserSettingsTypeId(), AnyTypeId);
    EXPECT_EQ(Slots<const cTaskSettingsPerUser>(antibanner)->GetUserSettingsTypeId(), HostAntibannerUserId);
}

// Builds an object of `typeId` at the root, as the host hands them out.
cSerializable* RootObject(type_id_t typeId)
{
    cSerializable* object = nullptr;
    EXPECT_EQ(GlobalRoot()->CreateObject(typeId, &object), error::Ok);
    return object;
}

TEST_F(DrovanSettings, PerUserListsCopyOnlyPerUserItems)
{
    cTaskSettingsPerUser source;
    ASSERT_NE(source.users.Append(), nullptr);
    source.users.Append()->object = RootObject(ItemId);
    auto* const item = static_cast<cPerUserSettingsItem*>(RootObject(HostPerUserItemId));
    ASSERT_EQ(item->userName.AssignText(u".DEFAULT"), error::Ok);
    source.users.Append()->object = item;

    cTaskSettingsPerUser fresh;
    ASSERT_EQ(Slots<cSerializable>(fresh)->Assign(&source, true, false), error::Ok);
    ASSERT_EQ(fresh.users.size(), 3U);
    EXPECT_EQ(Held(fresh.users[0]), nullptr);
    EXPECT_EQ(Held(fresh.users[1]), nullptr) << "a new position keeps no foreign item";
    ASSERT_NE(Held(fresh.users[2]), nullptr);
    EXPECT_NE(Held(fresh.users[2]), item);
    EXPECT_EQ(Flatten(static_cast<cPerUserSettingsItem&>(*fresh.users[2].object)), Flatten(*item));

    const cTaskSettingsPerUser constructed(source);
    EXPECT_EQ(Flatten(constructed), Flatten(fresh));

    // Over items that are there already: a null source frees one, a foreign one leaves it.
    cTaskSettingsPerUser filled;
    for (int count = 0; count < 3; ++count) {
        filled.users.Append()->object = RootObject(HostPerUserItemId);
    }
    cSerializable* const kept = filled.users[1].object;
    ASSERT_EQ(Slots<cSerializable>(filled)->Assign(&source, false, false), error::Ok);
    EXPECT_EQ(Held(filled.users[0]), nullptr);
    EXPECT_EQ(Held(filled.users[1]), kept);
    EXPECT_EQ(Flatten(static_cast<cPerUserSettingsItem&>(*filled.users[2].object)), Flatten(*item));
}

TEST_F(DrovanSettings, AnAntibannerProfileIsCopiedWhole)
{
    std::optional<cAntibannerTaskSettings> source(std::in_place);
    Scribble(*source);
    ASSERT_EQ(source->users.size(), 2U);
    ASSERT_NE(Held(source->users[0]), nullptr);
    const Flat expected = Flatten(*source);

    const cAntibannerTaskSettings constructed(*source);
    cAntibannerTaskSettings assigned;
    ASSERT_EQ(Slots<cSerializable>(assigned)->Assign(&*source, false, false), error::Ok);
    for (const cAntibannerTaskSettings* copy :
         std::initializer_list<const cAntibannerTaskSettings*>{&constructed, &assigned}) {
        EXPECT_NE(Held(copy->users[0]), Held(source->users[0]));
        EXPECT_NE(Held(copy->object), Held(source->object));
        EXPECT_NE(copy->items[1].value.View().data(), source->items[1].value.View().data());
    }

    // The walk and the copy share the list of fields; these are read by name.
    const std::u16string text(source->text.View());
    const std::uint32_t word = source->taskSettingWord;
    const std::u16string lastUser(static_cast<cPerUserSettingsItem*>(source->users[1].object)->userName.View());
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(lastUser.empty());

    source.reset();
    EXPECT_EQ(Flatten(constructed), expected);
    EXPECT_EQ(Flatten(assigned), expected);
    for (const cAntibannerTaskSettings* copy :
         std::initializer_list<const cAntibannerTaskSettings*>{&constructed, &assigned}) {
        EXPECT_EQ(copy->text.View(), text);
        EXPECT_EQ(copy->taskSettingWord, word);
        EXPECT_EQ(static_cast<cPerUserSettingsItem*>(copy->users[1].object)->userName.View(), lastUser);
    }
}

TEST_F(DrovanSettings, AnAntibannerCopyFailsWholeWhenTheHeapFails)
{
    cAntibannerTaskSettings source;
    Scribble(source);
    const Flat expected = Flatten(source);

    ExpectEachHeapFailureFails(m_drovan, [&] {
        try {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the subject.
            const cAntibannerTaskSettings copy(source);
            EXPECT_EQ(Flatten(copy), expected);
            return error::Ok;
        } catch (const oxa::CheckResultFailedException& failure) {
            return failure.Code();
        }
    });
    ExpectEachHeapFailureFails(m_drovan, [&] {
        cAntibannerTaskSettings target;
        const error_t code = Slots<cSerializable>(target)->Assign(&source, false, false);
        if (code == error::Ok) {
            EXPECT_EQ(Flatten(target), expected);
        }
        return code;
    });
}

TEST_F(DrovanSettings, TrackingServiceSettingsTakeThePair)
{
    const cDrTrackingServiceSettings setting(0x1234, 3);
    EXPECT_EQ(Flatten(setting), (Flat{Numbers({TaskDefaults(), {0x1234, 3}}), {}}));
    EXPECT_EQ(setting.header, 1U);
}

struct RuleCase
{
    std::u16string mask;
    bool flag;
    std::uint32_t flagWord;
};

TEST_F(DrovanSettings, UrlMatchingRulesCarrySiteExclusions)
{
    for (const auto& [mask, flag, flagWord] : {RuleCase{u"*.example.com/*", true, 1}, RuleCase{u"", false, 0},
                                               RuleCase{u"http://www.example.org/", false, 0}}) {
        SCOPED_TRACE(std::string(mask.begin(), mask.end()));
        const cDrUrlMatchingRule rule(wz::dnt::DntSiteExclusion{oxa::string16_t(mask), flag});
        EXPECT_EQ(rule.header, 1U);
        EXPECT_EQ(Flatten(rule), (Flat{Numbers({TaskDefaults(), {flagWord}}), {mask}}));

        const wz::dnt::DntSiteExclusion back = wz::helpers::drovan::ToSiteExclusion(rule);
        EXPECT_EQ(std::u16string(back.mask.c_str(), back.mask.size()), mask);
        EXPECT_EQ(back.flag, flag);
    }
}

TEST_F(DrovanSettings, OnlyAFlagWordOfOneSetsTheExclusionFlag)
{
    cDrUrlMatchingRule rule;
    for (const auto& [word, flag] :
         {std::pair{0U, false}, std::pair{1U, true}, std::pair{2U, false}, std::pair{0xFFFFFFFFU, false}}) {
        rule.flag = word;
        EXPECT_EQ(wz::helpers::drovan::ToSiteExclusion(rule).flag, flag) << word;
    }
}

TEST_F(DrovanSettings, AUrlMatchingRuleWithoutRoomForItsMaskThrows)
{
    m_drovan.FailHeapRequest(1);
    try {
        const cDrUrlMatchingRule rule(wz::dnt::DntSiteExclusion{u"*.example.com/*", true});
        ADD_FAILURE() << "a rule without its mask";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), error::OutOfMemory);
    }
}

} // namespace
} // namespace drovan::test
