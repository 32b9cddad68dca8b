// The component behind class 0x7CA11CAB (wz/web_site_control/filter_factory_provider.h): it makes
// the web site control request and response filter factories of the features. It takes the
// host's process monitor when it is made, and fails to come up without it; its one encryption
// service, whose key exists only in this object's memory, is shared by every factory and filter it
// makes, so that only they accept the tokens of its links. Any thread: it changes nothing after it
// is made.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <memory>

namespace wz::web_site_control {

class FilterFactoryProvider : public IFilterFactoryProvider,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFilterFactoryProvider>;

    // A missing process monitor throws GetInterfaceException.
    explicit FilterFactoryProvider(oxa::IServiceLocator* locator);

    // Null records, a null producer, both ways to make links, a missing message factory or a
    // refused session-filter registration fail the call and leave `factory` as it was.
    oxa::result_t CreateRequestFilterFactory(
        const FilterOptions* options, const FilterServices* services, IWebSiteControlUrlAnalyzer* analyzer,
        traffic_processing::protocollers::http::pipeline::IRequestFilterFactory** factory) noexcept override;
    oxa::result_t CreateResponseFilterFactory(
        const FilterOptions* options, const FilterServices* services, IWebSiteControlFacadeSessionFactory* sessions,
        traffic_processing::protocollers::http::pipeline::IResponseFilterFactory** factory) noexcept override;

private:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor;
    std::shared_ptr<const EncryptionService> m_encryption;
};

} // namespace wz::web_site_control
