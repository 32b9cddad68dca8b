// The component of class 0x49D633BF, with which the host switches the web site blocker on: each
// facade it creates holds the blocker's filters in the pipeline for as long as the host holds it.
// It keeps the host's process and culture services for the facades' block pages. Any thread.
#pragma once

#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/web_site_blocker/web_site_blocker.h"

namespace wz::web_site_blocker {

class WebSiteBlockerFacadeProvider : public IWebSiteBlockerFacadeProvider,
                                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebSiteBlockerFacadeProvider>;

    // Takes the process monitor, the image-path and the culture services from the locator; a
    // missing one throws GetInterfaceException.
    explicit WebSiteBlockerFacadeProvider(oxa::IServiceLocator* locator);

    // A null `settings` or events sink fails a check.
    oxa::result_t CreateFacade(const WebSiteBlockerFacadeSettings* settings,
                               IWebSiteBlockerFacade** facade) noexcept override;

private:
    const helpers::ServiceBundle m_cultureServices;
};

} // namespace wz::web_site_blocker
