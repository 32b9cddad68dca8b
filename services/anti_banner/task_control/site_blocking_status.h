// The component behind class 0x0B5C4E5F (wz/anti_banner/control.h): tells the browser whether
// anti-banner filters a page for a user, from the settings that the host's task manager holds for
// the task, the primary domain of the page and the partner-site list. It keeps no state of the
// task. Any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

namespace wz::anti_banner {

class AntiBannerSiteBlockingStatus : public IAntiBannerSiteBlockingStatus,
                                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAntiBannerSiteBlockingStatus>;

    // A locator without the partner-site list, the primary-domain service or the URL text
    // normalizer throws oxa::GetInterfaceException.
    explicit AntiBannerSiteBlockingStatus(oxa::IServiceLocator* locator);

    oxa::result_t GetSiteBlockingStatus(const oxa::bytes_t& userSid, const oxa::string8_t& url,
                                        SiteBlockingStatus* status) noexcept override;

private:
    oxa::objptr_t<IPartnerInformation> m_partners;
    oxa::objptr_t<IPrimaryDomainGetter> m_domains;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
};

} // namespace wz::anti_banner
