/*
 * Builds the request and response filter factories, passing the same process monitor and
 * encryption service to each one. Both methods follow the same path: check the pointers, let the
 * maker function do the work, then hand its reference to the caller. The makers report trouble by
 * throwing, and AtBoundary turns that into the result code these noexcept methods return. The
 * caller's pointer is written last, once the factory is complete.
 */
#include "facade_desktop/web_site_control_facade/provider/filter_factory_provider.h"

#include "facade_desktop/web_site_control_facade/request_filter/request_filter_factory_impl.h"
#include "facade_desktop/web_site_control_facade/response_filter/response_filter_factory_impl.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

namespace wz::web_site_control {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

// Members are set in the order the class declares them, so a missing process monitor throws before
// a key is drawn.
FilterFactoryProvider::FilterFactoryProvider(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_processMonitor(oxa::GetInterface<app_ctrl::IProcessMonitor>(locator)),
      m_encryption(std::make_shared<const EncryptionService>())
{}

oxa::result_t FilterFactoryProvider::CreateRequestFilterFactory(const FilterOptions* options,
                                                                const FilterServices* services,
                                                                IWebSiteControlUrlAnalyzer* analyzer,
                                                                pipeline::IRequestFilterFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The two records are dereferenced below and so are checked here. The analyzer is passed
        // on as it is, and the factory's own Initialize refuses a null one.
        oxa::Check(options != nullptr);
        oxa::Check(services != nullptr);
        oxa::Check(factory != nullptr);
        *factory = MakeRequestFilterFactory(Locator(), *options, *services,
                                            oxa::objptr_t<IWebSiteControlUrlAnalyzer>(analyzer), m_processMonitor,
                                            m_encryption)
                       .Detach();
    });
}

oxa::result_t FilterFactoryProvider::CreateResponseFilterFactory(const FilterOptions* options,
                                                                 const FilterServices* services,
                                                                 IWebSiteControlFacadeSessionFactory* sessions,
                                                                 pipeline::IResponseFilterFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(options != nullptr);
        oxa::Check(services != nullptr);
        // Checked before the factory is made, so that no work is done for a result that could not
        // be handed out.
        oxa::Check(factory != nullptr);
        *factory = MakeResponseFilterFactory(Locator(), *options, *services,
                                             oxa::objptr_t<IWebSiteControlFacadeSessionFactory>(sessions),
                                             m_processMonitor, m_encryption)
                       .Detach();
    });
}

} // namespace wz::web_site_control
