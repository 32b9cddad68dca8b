// The facade behind the provider of class 0x49D633BF (wz/web_site_blocker/web_site_blocker.h):
// while it lives, the web site blocker's request and response filters stand in the host's older
// pipeline; releasing it removes them. It registers nothing when the prohibited list is empty.
// Made and released on host threads; nothing changes in between.
#pragma once

#include "facade_desktop/web_site_blocker/prohibited_intersection_provider.h"
#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/web_site_blocker/web_site_blocker.h"

#include <memory>

namespace app_core {
struct IEnvironment;
}

namespace wz::web_site_blocker {

namespace detail {

// Category 21 when the product's localization holds "ja" or, failing that, its region holds "jp",
// in any case; otherwise nothing. An expansion that fails holds neither.
CategoryIds BuildProhibitedCategoryList(app_core::IEnvironment& environment);

} // namespace detail

class WebSiteBlockerFacade : public IWebSiteBlockerFacade,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebSiteBlockerFacade>;

    explicit WebSiteBlockerFacade(oxa::IServiceLocator* locator);
    // Removes the request filter, then the response filter.
    ~WebSiteBlockerFacade();

    // Builds the blocker and registers its filters; a failure throws and leaves nothing
    // registered. `settings.eventsSink` is not null.
    void Initialize(const WebSiteBlockerFacadeSettings& settings, const helpers::ServiceBundle& cultureServices);

private:
    using Registration = traffic_processing::protocollers::http::pipeline::ScopedFilterRegistratorV1;

    std::unique_ptr<Registration> m_requestRegistration;
    std::unique_ptr<Registration> m_responseRegistration;
    bool m_active = false;
};

} // namespace wz::web_site_blocker
