// The component behind class 0x813B019C (wz/anti_banner/control.h): hands out the partner sites of
// the host's partner-site list. Without that list it says so once, when it is built, and answers
// no sites. Any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"

namespace wz::anti_banner {

class AntiBannerInformation : public IAntiBannerInformation,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAntiBannerInformation>;

    explicit AntiBannerInformation(oxa::IServiceLocator* locator);

    oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept override;

private:
    // Null when the host has no partner-site list.
    oxa::objptr_t<IPartnerInformation> m_partners;
};

} // namespace wz::anti_banner
