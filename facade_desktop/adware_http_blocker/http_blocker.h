// The component behind class 0x339A3270 (wz/adware/http_blocker.h). It keeps the statistics client
// and one application-info provider that all its sessions share; each session registers its own
// request, response and TLS filters with the host's pipeline and removes them when the host lets
// it go. Sessions are made and released on host threads; the component takes no lock.
#pragma once

#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "webnetstat/web_net_stat.h"
#include "wz/adware/http_blocker.h"

#include <memory>

namespace wz::adware {

class HttpBlocker : public IHttpBlocker, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IHttpBlocker>;

    // Takes the statistics client (IWebNetStat2, mandatory) from the locator.
    explicit HttpBlocker(oxa::IServiceLocator* locator);

    // Both callbacks must be given. Takes the filter factory provider, the category analyzer
    // factory and the pipeline service from the locator; any failure leaves nothing registered.
    oxa::result_t CreateSession(IHttpBlockerEvents* events, IBlockApprover* approver,
                                IHttpBlockerSession** session) noexcept override;

private:
    const oxa::objptr_t<webnetstat::IWebNetStat2> m_statistics;
    const std::shared_ptr<const wz::helpers::ApplicationInfoProvider> m_applications;
};

} // namespace wz::adware
