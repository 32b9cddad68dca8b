// The component behind class 0x826DC30A (wz/browse_detection/browse_detector.h). It follows the
// host's web session monitor and reports through the host's timer for exactly as long as it has a
// sink: the RegisterSink that finds no sink subscribes, the UnregisterSink that removes the last
// one unsubscribes, and so does the last Release. A new subscription starts with no sessions.
//
// RegisterSink and UnregisterSink take turns under the detector's lock, so that once either has
// returned the detector is subscribed exactly when it has a sink; a RegisterSink that fails leaves
// its sink unregistered, and the next one subscribes afresh. Locks, each taken only after those
// before it: the detector's, then the events lock of its session sink, then one session's lock
// (web_session_monitor_events.h); the dispatcher's lock is taken alone. The monitor is called
// under the detector's lock, which no session event needs. The timer's Cancel and every call of a
// sink happen with none of these locks held, so a sink may register or unregister sinks from
// inside its report, and a Cancel that waits for a report under way waits for nothing of the
// detector's. Any thread.
#pragma once

#include "app_core/timer_service.h"
#include "browser_integration/web_session_monitor.h"
#include "facade_desktop/browse_detector/sink_registrar.h"
#include "facade_desktop/browse_detector/web_session_monitor_events.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/browse_detection/browse_detector.h"

#include <mutex>

namespace wz::browse_detection {

class BrowseDetector : public IBrowseDetector,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IBrowseDetector>;

    // Takes the timer service and the web session monitor from the locator; a missing one throws.
    explicit BrowseDetector(oxa::IServiceLocator* locator);
    ~BrowseDetector();

    // Answers the subscription's failure when it subscribes and fails.
    oxa::result_t RegisterSink(const oxa::types::vector_t<std::uint32_t>& categories,
                               IBrowseDetectionSink* sink) noexcept override;
    // Answers the monitor's failure to unsubscribe; the detector counts as unsubscribed all the same.
    oxa::result_t UnregisterSink(IBrowseDetectionSink* sink) noexcept override;

private:
    // The events object that an unsubscription gave up; its timer schedule is cancelled when this
    // goes, after the detector's lock has been released.
    class Retired;

    oxa::result_t RegisterLocked(const oxa::types::vector_t<std::uint32_t>& categories, IBrowseDetectionSink* sink,
                                 Retired& retired);
    oxa::result_t UnregisterLocked(IBrowseDetectionSink* sink, Retired& retired);
    oxa::result_t SubscribeLocked(Retired& retired) noexcept;
    oxa::result_t UnsubscribeLocked(Retired& retired) noexcept;

    const oxa::objptr_t<app_core::ITimerService> m_timer;
    const oxa::objptr_t<ISinkRegistrar> m_registrar;
    const oxa::objptr_t<browser_integration::web_session_monitor::IWebSessionMonitor> m_monitor;
    std::mutex m_mutex;
    // Null while not subscribed.
    oxa::objptr_t<WebSessionMonitorEventsObject> m_events;
};

} // namespace wz::browse_detection
