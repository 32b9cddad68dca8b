// The component behind class 0xFA9966B8 (wz/anti_banner/control.h): switches the anti-banner
// task on and off through the host's task manager and edits a user's domain white list in the
// settings that the task manager holds, which reach the task when it runs. It keeps no state of
// the task. Any thread; edits of the settings are ordered by the task's edit lock, so that of two
// concurrent edits neither is lost.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/anti_banner/control.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

namespace wz::anti_banner {

class AntiBannerControl : public IAntiBannerControl,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAntiBannerControl>;

    // A locator without the primary-domain service throws oxa::GetInterfaceException.
    explicit AntiBannerControl(oxa::IServiceLocator* locator);

    oxa::result_t EnableAntiBannerTask(bool enable) noexcept override;
    oxa::result_t AddToUserWhiteList(const oxa::bytes_t& userSid, const oxa::string16_t& domain) noexcept override;
    oxa::result_t RemoveFromUserWhiteList(const oxa::bytes_t& userSid, const oxa::string16_t& domain) noexcept override;

private:
    oxa::string16_t PrimaryDomainOf(const oxa::string16_t& domain) const;

    oxa::objptr_t<IPrimaryDomainGetter> m_domains;
};

} // namespace wz::anti_banner
