// What the host's user interface and the browser extension use of anti-banner without holding the
// task: switching it on and off, a user's domain white list, the partner sites and whether a page
// is filtered. Each call reads, and where it edits writes back, the settings that the host's task
// manager holds for the task "AntiBannerTask", so the task need not run. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::anti_banner {

inline constexpr oxa::clsid_t AntiBannerControlClassId = 0xFA9966B8;
inline constexpr oxa::clsid_t AntiBannerInformationClassId = 0x813B019C;
inline constexpr oxa::clsid_t AntiBannerEventsSubscriptionClassId = 0x6083C261;
inline constexpr oxa::clsid_t AntiBannerSiteBlockingStatusClassId = 0x0B5C4E5F;

struct IAntiBannerControl : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB66FAE1D;

    // Slot 3: starts or stops the task.
    virtual oxa::result_t EnableAntiBannerTask(bool enable) noexcept = 0;
    // Slot 4: puts the primary domain of `domain` on the user's domain white list, enabled.
    virtual oxa::result_t AddToUserWhiteList(const oxa::bytes_t& userSid, const oxa::string16_t& domain) noexcept = 0;
    // Slot 5: takes the primary domain of `domain` off the list; one that is not there is
    // 0x80000072, and nothing is written.
    virtual oxa::result_t RemoveFromUserWhiteList(const oxa::bytes_t& userSid,
                                                  const oxa::string16_t& domain) noexcept = 0;
};

struct IAntiBannerInformation : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x59BE64D3;

    // Slot 3: the partner sites that may be shown; none without a partner list.
    virtual oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept = 0;
};

enum class SiteBlockingStatus : std::uint32_t
{
    Filtered = 0,
    // The page's domain is on the user's white list.
    WhiteListed = 1,
    PartnerSite = 2,
};

struct IAntiBannerSiteBlockingStatus : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7BC07BB2;

    // Slot 3: whether anti-banner filters `url` for the user `userSid`.
    virtual oxa::result_t GetSiteBlockingStatus(const oxa::bytes_t& userSid, const oxa::string8_t& url,
                                                SiteBlockingStatus* status) noexcept = 0;
};

} // namespace wz::anti_banner
