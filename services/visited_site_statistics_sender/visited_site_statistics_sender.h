// One visited-site sender: from the end of its construction until its last reference goes, its
// sink hears the sessions of the host's web session monitor and sends each created one to the
// host's statistics sender. Construction takes the monitor and the statistics sender from the
// locator and subscribes the sink; a missing service or a refused subscription fails it, and
// nothing stays subscribed. The last Release unsubscribes, whatever the monitor answers.
#pragma once

#include "browser_integration/web_session_monitor.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/visited_site/visited_site_statistics_sender.h"

namespace wz::visited_site {

class VisitedSiteStatisticsSender : public IVisitedSiteStatisticsSender,
                                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IVisitedSiteStatisticsSender>;

    explicit VisitedSiteStatisticsSender(oxa::IServiceLocator* locator);
    ~VisitedSiteStatisticsSender();

private:
    // Declared first, so that the monitor goes before the sink that it served.
    oxa::objptr_t<browser_integration::web_session_monitor::IWebSessionMonitorEvents2> m_events;
    oxa::objptr_t<browser_integration::web_session_monitor::IWebSessionMonitor> m_monitor;
};

} // namespace wz::visited_site
