// The sink that a visited-site sender subscribes to the host's web session monitor. Each created
// session becomes one VisitedSite record with the session's URL reduced to scheme, host and path,
// sent when the host's statistics sender wants such records; the other events are ignored. The
// monitor may call it on several threads at once: its only state is the statistics sender, set
// once before it is subscribed.
#pragma once

#include "browser_integration/web_session_monitor.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "pnx/statistics_sender.h"

namespace wz::visited_site {

class WebSessionMonitorEvents : public browser_integration::web_session_monitor::IWebSessionMonitorEvents2,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<browser_integration::web_session_monitor::IWebSessionMonitorEvents2>;

    explicit WebSessionMonitorEvents(oxa::IServiceLocator* locator);

    // Called once, by the sender that made the sink, before the sink is subscribed.
    void Initialize(oxa::objptr_t<pnx::IStatisticsSender> statisticsSender) noexcept;

    oxa::result_t OnSessionActivated(browser_integration::web_session_monitor::IWebSession* session) noexcept override;
    oxa::result_t
    OnSessionDeactivated(browser_integration::web_session_monitor::IWebSession* session) noexcept override;
    // Fails, sending nothing, when the session has no URL or its URL has no locale form or does not
    // parse; an unwanted or unsent record is traced and still answers 0.
    oxa::result_t OnSessionCreated(browser_integration::web_session_monitor::IWebSession* session) noexcept override;
    oxa::result_t OnSessionClosed(browser_integration::web_session_monitor::IWebSession* session) noexcept override;

private:
    oxa::objptr_t<pnx::IStatisticsSender> m_statisticsSender;
};

} // namespace wz::visited_site
