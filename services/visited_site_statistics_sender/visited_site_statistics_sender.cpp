#include "services/visited_site_statistics_sender/visited_site_statistics_sender.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "pnx/statistics_sender.h"
#include "services/visited_site_statistics_sender/web_session_monitor_events.h"

#include <utility>

namespace wz::visited_site {
namespace {

using browser_integration::web_session_monitor::IWebSessionMonitor;
using browser_integration::web_session_monitor::IWebSessionMonitorEvents2;

oxa::objptr_t<IWebSessionMonitorEvents2> MakeEvents(oxa::IServiceLocator* locator,
                                                    oxa::objptr_t<pnx::IStatisticsSender> statisticsSender)
{
    oxa::Object<WebSessionMonitorEvents, oxa::LocatorObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<WebSessionMonitorEvents>(locator, &created));
    auto events = oxa::objptr_t<IWebSessionMonitorEvents2>::Adopt(created);
    created->Initialize(std::move(statisticsSender));
    return events;
}

} // namespace

VisitedSiteStatisticsSender::VisitedSiteStatisticsSender(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_monitor(oxa::GetInterface<IWebSessionMonitor>(locator))
{
    // The address is what the host holds, so that its traces and ours name the same sender.
    const void* instance = static_cast<IVisitedSiteStatisticsSender*>(this);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "VisitedSiteStatisticsSender created, instance = ", instance);
    m_events = MakeEvents(locator, oxa::GetInterface<pnx::IStatisticsSender>(locator));
    oxa::CheckResult(m_monitor->Subscribe(m_events.Get()));
}

VisitedSiteStatisticsSender::~VisitedSiteStatisticsSender()
{
    // A monitor that fails to let the sink go may still hold it; it then keeps sending through the
    // sink's own reference to the statistics sender, which outlives this object.
    m_monitor->Unsubscribe(m_events.Get());
    const void* instance = static_cast<IVisitedSiteStatisticsSender*>(this);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       "VisitedSiteStatisticsSender destroyed, instance = ", instance);
}

} // namespace wz::visited_site
