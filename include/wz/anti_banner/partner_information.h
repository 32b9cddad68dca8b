// The partner sites, on whose pages anti-banner neither blocks nor hides advertising, from the
// "jx????.txt" lists of the host's storage. The host creates the list (class 0x914ADACF), hands it
// its storage through the storage interfaces of app_core/service_manager and publishes it. Queries
// come from any thread, also while a list is replaced.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace wz::anti_banner {

inline constexpr oxa::clsid_t PartnerInformationClassId = 0x914ADACF;

struct IPartnerInformation : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF3E83C08;

    // Slot 3: the partner sites that may be shown, in the form people read, sorted; they replace
    // what `sites` held. Hidden partners are not among them.
    virtual oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept = 0;
    // Slot 4: whether `url` (normalized) lies on a partner site or below one of its paths.
    virtual oxa::result_t IsPartnerSite(const oxa::string8_t& url, bool* isPartner) noexcept = 0;
};

} // namespace wz::anti_banner
