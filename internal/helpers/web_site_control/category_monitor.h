// The session of a category blocker's monitor: a white list of its own, to which the links of the
// block page report, and the blocker's filters over it, registered until the host lets the
// session go. Each blocker gives its IDs and orders, its options, and the makers of its block
// page, its response sessions and its TLS filter, which are called in that order. Sessions are
// made and released on host threads; a session takes no lock.
#pragma once

#include "internal/helpers/web_site_control/category_blocker_registration.h"
#include "internal/helpers/web_site_control/url_white_list.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/ssl.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace wz::helpers::web_site_control {

struct CategoryMonitorFilters
{
    wz::web_site_control::FilterOptions options;
    traffic_processing::protocollers::http::pipeline::FilterDescriptor requestDescriptor;
    traffic_processing::protocollers::http::pipeline::FilterDescriptor responseDescriptor;
    std::uint32_t sslFilterId = 0;
    std::uint32_t sslFilterValue = 0;
    std::function<oxa::objptr_t<parental_control::web_site_control::IResponseProvider>()> createBlockPage;
    std::function<oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSessionFactory>(
        const oxa::objptr_t<UrlWhiteList>& whiteList)>
        createResponseSessions;
    std::function<oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>()> createSslFilter;
};

// Makes the white list from the locator's URL matcher factory and the cloud-only analyzer, takes
// the custom URL registry and the browser's content blocker, and registers `filters` in
// `registration`, tracing the registration's begin and end. A failure throws and leaves nothing
// registered.
void RegisterCategoryMonitor(oxa::IServiceLocator* locator, oxa::ITracer* tracer, const CategoryMonitorFilters& filters,
                             std::optional<CategoryBlockerRegistration>& registration);

// The frame of a blocker's session under the blocker's own session interface.
template <class MonitorSession>
class CategoryMonitorSession : public MonitorSession,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<MonitorSession>;

    explicit CategoryMonitorSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

protected:
    // Registers the filters, or throws and leaves nothing registered.
    void Register(const CategoryMonitorFilters& filters)
    {
        RegisterCategoryMonitor(Locator(), Tracer(), filters, m_registration);
    }

private:
    std::optional<CategoryBlockerRegistration> m_registration;
};

} // namespace wz::helpers::web_site_control
