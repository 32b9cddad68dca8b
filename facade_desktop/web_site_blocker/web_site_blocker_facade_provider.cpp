/*
 * Checks the host's arguments and makes a facade that is already initialized, passing on the
 * culture services gathered once at construction.
 */
#include "facade_desktop/web_site_blocker/web_site_blocker_facade_provider.h"

#include "facade_desktop/web_site_blocker/web_site_blocker_facade.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

namespace wz::web_site_blocker {

WebSiteBlockerFacadeProvider::WebSiteBlockerFacadeProvider(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_cultureServices(locator)
{}

oxa::result_t WebSiteBlockerFacadeProvider::CreateFacade(const WebSiteBlockerFacadeSettings* settings,
                                                         IWebSiteBlockerFacade** facade) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(facade != nullptr);
        oxa::Check(settings != nullptr && settings->eventsSink != nullptr);
        // Creation also runs the facade's Initialize with these arguments. *facade is written only
        // after that succeeded, and Detach then hands the reference over to the caller.
        auto made = oxa::MakeLocatorObject<IWebSiteBlockerFacade, WebSiteBlockerFacade>(Locator(), *settings,
                                                                                        m_cultureServices);
        *facade = made.Detach();
    });
}

} // namespace wz::web_site_blocker
