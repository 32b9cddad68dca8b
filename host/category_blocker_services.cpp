#include "host/category_blocker_services.h"

#include "host/module_offering.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::host {
namespace {

namespace harmful = wz::harmful;
namespace adware = wz::adware;
namespace arenix = wz::arenix;
namespace web_site_blocker = wz::web_site_blocker;
namespace web_site_control = wz::web_site_control;

// Both harmful settings on: adware sites (113) and other harmful sites (114) are blocked.
constexpr harmful::Settings HarmfulSettings{1, 1};

// What became of creating one component.
enum class Made : std::uint8_t
{
    Yes,
    // The module does not serve the class: the feature is left out.
    NotServed,
    Failed,
};

template <class I>
Made Create(Offering& offering, const CategoryBlockerHostParts& host, std::string& reason, const char* what,
            oxa::clsid_t classId, oxa::objptr_t<I>& object, const char* leftOut = "it is left out")
{
    if (offering.Create(what, classId, object)) {
        return Made::Yes;
    }
    if (offering.Code() != oxa::result::NotImplemented) {
        return Made::Failed;
    }
    oxa::tracer::Trace(host.tracer, oxa::trace_level::Warning, "stand-in host: ", reason, "; ", leftOut);
    reason.clear();
    return Made::NotServed;
}

// Whether the call that made `object` succeeded; on failure `reason` says so and `object` holds
// nothing, whatever the call left in it.
template <class I>
bool Started(oxa::result_t code, oxa::objptr_t<I>& object, const char* what, std::string& reason)
{
    if (oxa::Failed(code)) {
        object.Detach();
        reason = std::string("the ") + what + " refused to start: " + Hex(code);
        return false;
    }
    return true;
}

} // namespace

CategoryBlockerServices::~CategoryBlockerServices()
{
    m_siteBlockerFacade.Reset();
    m_arenixSession.Reset();
    m_adwareSession.Reset();
    m_harmfulSession.Reset();
    m_siteBlocker.Reset();
    m_arenix.Reset();
    m_adware.Reset();
    m_harmful.Reset();
    m_filterFactories.Reset();
}

oxa::result_t CategoryBlockerServices::Offer(const Module& module, ServiceLocator& locator,
                                             const CategoryBlockerHostParts& host,
                                             std::unique_ptr<CategoryBlockerServices>& services, std::string& reason)
{
    std::unique_ptr<CategoryBlockerServices> offered(new CategoryBlockerServices);
    if (!host.siteBlocker && !host.harmful && !host.adware && !host.arenix) {
        services = std::move(offered);
        return oxa::result::Ok;
    }
    Offering offering(module, locator, reason);
    switch (Create(offering, host, reason, "web site control filter factory provider",
                   web_site_control::FilterFactoryProviderClassId, offered->m_filterFactories,
                   "the category blockers, which build their filters with it, are left out")) {
    case Made::Failed:
        return offering.Code();
    case Made::NotServed:
        services = std::move(offered);
        return oxa::result::Ok;
    case Made::Yes:
        break;
    }
    locator.Publish(offered->m_filterFactories.Get(), web_site_control::FilterFactoryProviderClassId);

    if (host.harmful) {
        const Made made =
            Create(offering, host, reason, "harmful-site monitor", harmful::MonitorClassId, offered->m_harmful);
        if (made == Made::Failed) {
            return offering.Code();
        }
        if (made == Made::Yes) {
            const harmful::MonitorCallbacks callbacks{host.harmfulApprover, host.harmfulEvents};
            const oxa::result_t code =
                offered->m_harmful->CreateSession(callbacks, HarmfulSettings, offered->m_harmfulSession.Receive());
            if (!Started(code, offered->m_harmfulSession, "harmful-site monitor", reason)) {
                return code;
            }
        }
    }
    if (host.adware) {
        const Made made =
            Create(offering, host, reason, "adware blocker", adware::HttpBlockerClassId, offered->m_adware);
        if (made == Made::Failed) {
            return offering.Code();
        }
        if (made == Made::Yes) {
            const oxa::result_t code = offered->m_adware->CreateSession(host.adwareEvents, host.adwareApprover,
                                                                        offered->m_adwareSession.Receive());
            if (!Started(code, offered->m_adwareSession, "adware blocker", reason)) {
                return code;
            }
        }
    }
    if (host.arenix) {
        const Made made =
            Create(offering, host, reason, "online-game account protection", arenix::MonitorClassId, offered->m_arenix);
        if (made == Made::Failed) {
            return offering.Code();
        }
        if (made == Made::Yes) {
            const oxa::result_t code = offered->m_arenix->CreateSession(offered->m_arenixSession.Receive());
            if (!Started(code, offered->m_arenixSession, "online-game account protection", reason)) {
                return code;
            }
        }
    }
    if (host.siteBlocker) {
        const Made made = Create(offering, host, reason, "web site blocker",
                                 web_site_blocker::WebSiteBlockerFacadeProviderClassId, offered->m_siteBlocker);
        if (made == Made::Failed) {
            return offering.Code();
        }
        if (made == Made::Yes) {
            const web_site_blocker::WebSiteBlockerFacadeSettings settings{host.blockedSites};
            const oxa::result_t code =
                offered->m_siteBlocker->CreateFacade(&settings, offered->m_siteBlockerFacade.Receive());
            if (!Started(code, offered->m_siteBlockerFacade, "web site blocker", reason)) {
                return code;
            }
        }
    }
    services = std::move(offered);
    return oxa::result::Ok;
}

} // namespace wz::host
