// The drovan settings structures of the anti-banner and Do Not Track tasks, as the host's older
// framework keeps them. The converters read and write them field by field; the per-user forms
// come from older profiles and are only copied and destroyed. The policy words, the task word and
// the per-user words are the host's: the module copies them as they are.
//
// Every structure follows serializable.h: built, copied and destroyed by one thread at a time,
// members on the drovan heap of the global root.
#pragma once

#include "drovan/list.h"
#include "drovan/object_ptr.h"
#include "drovan/serializable.h"
#include "drovan/string.h"
#include "drovan/types.h"
#include "wz/dnt/dnt_site_exclusion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace drovan {

// The host's per-user item that a cTaskSettingsPerUser lists (host_types.h).
inline constexpr type_id_t PerUserSettingsItemTypeId = 0x400;
// The host's anti-banner settings of one user in the older per-user form (host_types.h).
inline constexpr type_id_t AntibannerUserSettingsTypeId = 0x59DB5100;

// The type of cDrAntiBannerTaskSettings: the number of the module's record that it converts to,
// as the converter's interface ID is.
inline constexpr type_id_t AntiBannerTaskSettingsTypeId = 0x5B226435;
// The type of cDrDntTaskSettings, by the same rule.
inline constexpr type_id_t DntTaskSettingsTypeId = 0x78FA985D;

// A drovan flag word: exactly 1 means true.
inline constexpr std::uint32_t FlagSet = 1;

#pragma pack(push, 4)

struct cPolicySettings : Structure<cPolicySettings, cSerializable, 0x600>
{
    std::array<std::uint32_t, 8> policyWords{};

    static constexpr auto Fields()
    {
        return std::tuple{&cPolicySettings::policyWords};
    }
};

struct cTaskSettings : Structure<cTaskSettings, cPolicySettings, 0x200>
{
    // Of any drovan type; a copy holds a copy of it.
    OwnedObject object;
    std::uint32_t taskWord = 1;

    static constexpr auto Fields()
    {
        return std::tuple{&cTaskSettings::object, &cTaskSettings::taskWord};
    }
};

// One entry of an anti-banner user list.
struct cDrEnabledString16 : Structure<cDrEnabledString16, cTaskSettings, 0x3DBCCB75>
{
    std::uint32_t enabled = 0;
    cDrString16 value;

    static constexpr auto Fields()
    {
        return std::tuple{&cDrEnabledString16::enabled, &cDrEnabledString16::value};
    }
};

// The anti-banner settings of one user.
struct cDrAntiBannerTaskUserSettings : Structure<cDrAntiBannerTaskUserSettings, cTaskSettings, 0xD92C89CB>
{
    std::uint32_t enabled = FlagSet;
    // The user's SID in its string form; the module writes it in code page Text8.
    cDrString16 user;
    std::uint32_t useDomainWhiteList = FlagSet;
    cDrList<cDrEnabledString16> domainWhiteList;
    std::uint32_t usePartnersWhiteList = FlagSet;
    std::uint32_t useRequestUrlMaskWhiteList = FlagSet;
    cDrList<cDrEnabledString16> requestUrlMaskWhiteList;
    std::uint32_t useRequestUrlMaskBlackList = FlagSet;
    cDrList<cDrEnabledString16> requestUrlMaskBlackList;

    static constexpr auto Fields()
    {
        using Self = cDrAntiBannerTaskUserSettings;
        return std::tuple{&Self::enabled,
                          &Self::user,
                          &Self::useDomainWhiteList,
                          &Self::domainWhiteList,
                          &Self::usePartnersWhiteList,
                          &Self::useRequestUrlMaskWhiteList,
                          &Self::requestUrlMaskWhiteList,
                          &Self::useRequestUrlMaskBlackList,
                          &Self::requestUrlMaskBlackList};
    }
};

// The anti-banner task settings: the settings of each user who has their own, then those of every
// other user. The converter reads and writes the structure by its layout and never asks its type.
struct cDrAntiBannerTaskSettings : Structure<cDrAntiBannerTaskSettings, cTaskSettings, AntiBannerTaskSettingsTypeId>
{
    cDrList<cDrAntiBannerTaskUserSettings> usersSettings;
    cDrAntiBannerTaskUserSettings defaultUserSettings;

    static constexpr auto Fields()
    {
        return std::tuple{&cDrAntiBannerTaskSettings::usersSettings, &cDrAntiBannerTaskSettings::defaultUserSettings};
    }
};

// Settings kept per user, in the older form: a list of the host's per-user items.
struct cTaskSettingsPerUser : Structure<cTaskSettingsPerUser, cTaskSettings, 0x500>
{
    // Only items based on PerUserSettingsItemTypeId are copied; others leave a null element.
    cDrList<OwnedTypedObject<PerUserSettingsItemTypeId>> users;

    static constexpr auto Fields()
    {
        return std::tuple{&cTaskSettingsPerUser::users};
    }

    // Slot 12: the type ID of the settings that each per-user item holds; AnyTypeId when it is
    // not fixed.
    virtual type_id_t GetUserSettingsTypeId() const noexcept
    {
        return AnyTypeId;
    }
};

// A flagged text.
struct cEnabledStrItem : Structure<cEnabledStrItem, cSerializable, 0x300>
{
    std::uint32_t enabled = 0;
    cDrString16 value;

    static constexpr auto Fields()
    {
        return std::tuple{&cEnabledStrItem::enabled, &cEnabledStrItem::value};
    }
};

// The anti-banner task settings of an older profile; its users' settings are
// AntibannerUserSettingsTypeId structures.
struct cAntibannerTaskSettings final : Structure<cAntibannerTaskSettings, cTaskSettingsPerUser, 0x59DB5000>
{
    cDrList<cEnabledStrItem> items;
    std::uint32_t taskSettingWord = 0;
    cDrString16 text;

    static constexpr auto Fields()
    {
        return std::tuple{&cAntibannerTaskSettings::items, &cAntibannerTaskSettings::taskSettingWord,
                          &cAntibannerTaskSettings::text};
    }

    type_id_t GetUserSettingsTypeId() const noexcept override
    {
        return AntibannerUserSettingsTypeId;
    }
};

// One Do Not Track site-exclusion rule.
struct cDrUrlMatchingRule : Structure<cDrUrlMatchingRule, cTaskSettings, 0xA2828F85>
{
    // In code page Utf16.
    cDrString16 mask;
    // 1 or 0.
    std::uint32_t flag = 0;

    cDrUrlMatchingRule() noexcept = default;
    // The rule for `exclusion`. A mask that cannot be stored throws
    // oxa::CheckResultFailedException with the mapped drovan code.
    explicit cDrUrlMatchingRule(const wz::dnt::DntSiteExclusion& exclusion);

    static constexpr auto Fields()
    {
        return std::tuple{&cDrUrlMatchingRule::mask, &cDrUrlMatchingRule::flag};
    }
};

// The Do Not Track setting of one tracking service.
struct cDrTrackingServiceSettings : Structure<cDrTrackingServiceSettings, cTaskSettings, 0x4A8C59DB>
{
    static constexpr std::uint32_t DefaultProcessingMode = 2;

    std::uint32_t trackingServiceUid = 0;
    std::uint32_t processingMode = DefaultProcessingMode;

    // A list builds its elements with the defaults, so the pair has them too.
    explicit cDrTrackingServiceSettings(std::uint32_t serviceUid = 0,
                                        std::uint32_t mode = DefaultProcessingMode) noexcept
        : trackingServiceUid(serviceUid), processingMode(mode)
    {}

    static constexpr auto Fields()
    {
        return std::tuple{&cDrTrackingServiceSettings::trackingServiceUid, &cDrTrackingServiceSettings::processingMode};
    }
};

// The Do Not Track task settings; the words are flags (FlagSet) but for the four numbers.
struct cDrDntTaskSettings : Structure<cDrDntTaskSettings, cTaskSettings, DntTaskSettingsTypeId>
{
    std::uint32_t skipTrustedUrl = 0;
    std::uint32_t requestFilterId = 0;
    std::uint32_t responseFilterId = 0;
    std::uint32_t filterOrder = 0;
    std::uint32_t processingMode = 0;
    cDrList<cDrUrlMatchingRule> siteExclusions;
    std::uint32_t excludePartnerSites = 0;
    std::uint32_t excludeIncompatibleSites = 0;
    std::uint32_t blockSocialNetworkTrackers = 0;
    cDrList<cDrTrackingServiceSettings> trackingServicesSettings;
    std::uint32_t blockWebAnalyticsTrackers = 0;
    std::uint32_t blockAdAgencyTrackers = 0;
    std::uint32_t blockWebBugTrackers = 0;
    std::uint32_t addTrackingNoise = 0;
    std::uint32_t addDntHttpHeader = 0;
    std::uint32_t enableVerboseTrace = 0;

    static constexpr auto Fields()
    {
        using Self = cDrDntTaskSettings;
        return std::tuple{&Self::skipTrustedUrl,
                          &Self::requestFilterId,
                          &Self::responseFilterId,
                          &Self::filterOrder,
                          &Self::processingMode,
                          &Self::siteExclusions,
                          &Self::excludePartnerSites,
                          &Self::excludeIncompatibleSites,
                          &Self::blockSocialNetworkTrackers,
                          &Self::trackingServicesSettings,
                          &Self::blockWebAnalyticsTrackers,
                          &Self::blockAdAgencyTrackers,
                          &Self::blockWebBugTrackers,
                          &Self::addTrackingNoise,
                          &Self::addDntHttpHeader,
                          &Self::enableVerboseTrace};
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(cPolicySettings) == 40);
static_assert(offsetof(cPolicySettings, header) == 4);
static_assert(offsetof(cPolicySettings, policyWords) == 8);

static_assert(sizeof(cTaskSettings) == 48);
static_assert(offsetof(cTaskSettings, object) == 40);
static_assert(offsetof(cTaskSettings, taskWord) == 44);

static_assert(sizeof(cDrEnabledString16) == 64);
static_assert(offsetof(cDrEnabledString16, enabled) == 48);
static_assert(offsetof(cDrEnabledString16, value) == 52);

static_assert(sizeof(cDrAntiBannerTaskUserSettings) == 116);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, enabled) == 48);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, user) == 52);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, useDomainWhiteList) == 64);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, domainWhiteList) == 68);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, usePartnersWhiteList) == 80);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, useRequestUrlMaskWhiteList) == 84);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, requestUrlMaskWhiteList) == 88);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, useRequestUrlMaskBlackList) == 100);
static_assert(offsetof(cDrAntiBannerTaskUserSettings, requestUrlMaskBlackList) == 104);

static_assert(sizeof(cDrAntiBannerTaskSettings) == 176);
static_assert(offsetof(cDrAntiBannerTaskSettings, usersSettings) == 48);
static_assert(offsetof(cDrAntiBannerTaskSettings, defaultUserSettings) == 60);

static_assert(sizeof(cTaskSettingsPerUser) == 60);
static_assert(offsetof(cTaskSettingsPerUser, users) == 48);

static_assert(sizeof(cAntibannerTaskSettings) == 88);
static_assert(offsetof(cAntibannerTaskSettings, items) == 60);
static_assert(offsetof(cAntibannerTaskSettings, taskSettingWord) == 72);
static_assert(offsetof(cAntibannerTaskSettings, text) == 76);

static_assert(sizeof(cEnabledStrItem) == 24);
static_assert(offsetof(cEnabledStrItem, enabled) == 8);
static_assert(offsetof(cEnabledStrItem, value) == 12);

static_assert(sizeof(cDrUrlMatchingRule) == 64);
static_assert(offsetof(cDrUrlMatchingRule, mask) == 48);
static_assert(offsetof(cDrUrlMatchingRule, flag) == 60);

static_assert(sizeof(cDrTrackingServiceSettings) == 56);
static_assert(offsetof(cDrTrackingServiceSettings, trackingServiceUid) == 48);
static_assert(offsetof(cDrTrackingServiceSettings, processingMode) == 52);

static_assert(sizeof(cDrDntTaskSettings) == 128);
static_assert(offsetof(cDrDntTaskSettings, skipTrustedUrl) == 48);
static_assert(offsetof(cDrDntTaskSettings, processingMode) == 64);
static_assert(offsetof(cDrDntTaskSettings, siteExclusions) == 68);
static_assert(offsetof(cDrDntTaskSettings, excludePartnerSites) == 80);
static_assert(offsetof(cDrDntTaskSettings, trackingServicesSettings) == 92);
static_assert(offsetof(cDrDntTaskSettings, blockWebAnalyticsTrackers) == 104);
static_assert(offsetof(cDrDntTaskSettings, enableVerboseTrace) == 124);
#pragma GCC diagnostic pop
#endif

} // namespace drovan
