// What a host does to block sites by their cloud categories with the module: the web site blocker
// (prohibited categories), the harmful-site monitor, the adware blocker and the online-game account
// protection, each started as its options say. Through the module's factories it creates the web
// site control filter factory provider and publishes it, under the qualifiers 0 and its class ID,
// for the features to build their filters with; then it creates each feature by its class ID and
// starts it: the harmful-site monitor and the adware blocker with a session that takes the host's
// approver and events, the online-game protection with a session, the web site blocker with a
// facade that takes the host's events sink. The sessions and the facade hold the features' filters
// in the pipeline until they go; they go before the components that made them.
//
// A class that the module does not serve (0x80000043) leaves its feature out, traced at level 500,
// and the others start; without the provider none of the four can. Any other failure fails the
// offer. The locator must serve the host's services that the features take: the cloud analyzer
// factories, the statistics client, the response provider under the harmful, online-game and web
// site control page interfaces, the missed-detect dispatcher factory, the browser's content
// blocker, the custom URL processor, both pipeline services, the environment, the process services
// and the URL services of the module. One thread drives the offering.
#pragma once

#include "host/block_approvers.h"
#include "host/category_blocker_events.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "wz/adware/http_blocker.h"
#include "wz/arenix/monitor.h"
#include "wz/harmful/monitor.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <memory>
#include <string>

namespace wz::host {

// What the category blockers take from the host besides its locator. The callbacks must outlive
// the services.
struct CategoryBlockerHostParts
{
    bool siteBlocker = false;
    bool harmful = false;
    bool adware = false;
    bool arenix = false;
    HarmfulBlockApprover* harmfulApprover = nullptr;
    HarmfulEventsRecorder* harmfulEvents = nullptr;
    AdwareBlockApprover* adwareApprover = nullptr;
    AdwareEventsRecorder* adwareEvents = nullptr;
    BlockedSitesRecorder* blockedSites = nullptr;
    // Where a feature left out is traced.
    oxa::ITracer* tracer = nullptr;
};

class CategoryBlockerServices
{
public:
    // On failure `services` is left as it was and `reason` says in one line which step failed and
    // how; the components published before that step stay in the locator, and the features started
    // before it are stopped again.
    static oxa::result_t Offer(const Module& module, ServiceLocator& locator, const CategoryBlockerHostParts& host,
                               std::unique_ptr<CategoryBlockerServices>& services, std::string& reason);

    CategoryBlockerServices(const CategoryBlockerServices&) = delete;
    CategoryBlockerServices& operator=(const CategoryBlockerServices&) = delete;
    // The sessions and the facade go first, then the components.
    ~CategoryBlockerServices();

    // Each null when its feature was not asked for or not served.
    wz::harmful::IMonitorSession* HarmfulSession() const noexcept
    {
        return m_harmfulSession.Get();
    }
    wz::adware::IHttpBlockerSession* AdwareSession() const noexcept
    {
        return m_adwareSession.Get();
    }
    wz::arenix::IMonitorSession* ArenixSession() const noexcept
    {
        return m_arenixSession.Get();
    }
    wz::web_site_blocker::IWebSiteBlockerFacade* SiteBlockerFacade() const noexcept
    {
        return m_siteBlockerFacade.Get();
    }

private:
    CategoryBlockerServices() = default;

    oxa::objptr_t<wz::web_site_control::IFilterFactoryProvider> m_filterFactories;
    oxa::objptr_t<wz::harmful::IMonitor> m_harmful;
    oxa::objptr_t<wz::harmful::IMonitorSession> m_harmfulSession;
    oxa::objptr_t<wz::adware::IHttpBlocker> m_adware;
    oxa::objptr_t<wz::adware::IHttpBlockerSession> m_adwareSession;
    oxa::objptr_t<wz::arenix::IMonitor> m_arenix;
    oxa::objptr_t<wz::arenix::IMonitorSession> m_arenixSession;
    oxa::objptr_t<wz::web_site_blocker::IWebSiteBlockerFacadeProvider> m_siteBlocker;
    oxa::objptr_t<wz::web_site_blocker::IWebSiteBlockerFacade> m_siteBlockerFacade;
};

} // namespace wz::host
