// The browse detector's sink of the host's web session monitor, and its periodic report. Each
// created session is looked up once in the cloud (cloud only) and followed by its identifier until
// it is closed; a second session with an identifier already followed is dropped, and the events
// of sessions not followed are ignored. Each Run tells the detector's dispatcher of every session
// worth reporting (browse_detection_notifier.h), in the order of the identifiers, once Stop has
// not yet been called.
//
// Session events come on the monitor's threads and Run on the timer's. The sessions are guarded by
// the events lock, which a session's own lock follows; Run copies the reports under both and
// hands them on with no lock held, so that a sink may unsubscribe the detector from inside its
// report while a session event waits for the same lock on another thread.
#pragma once

#include "browser_integration/web_session_monitor.h"
#include "facade_desktop/browse_detector/browse_detection_notifier.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/runnable.h"
#include "wz/browse_detection/browse_detector.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <map>
#include <mutex>

namespace wz::browse_detection {

class WebSessionMonitorEvents : public browser_integration::web_session_monitor::IWebSessionMonitorEvents2,
                                public oxa::IRunnable,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<browser_integration::web_session_monitor::IWebSessionMonitorEvents2, oxa::IRunnable>;

    explicit WebSessionMonitorEvents(oxa::IServiceLocator* locator);

    // Called once, by its maker: takes the cloud category analyzer factory from the locator and
    // makes the analyzer; a missing factory or a refused analyzer throws.
    void Initialize(oxa::objptr_t<IBrowseDetectionSink> sink);
    // No report from now on; a run that has already copied its reports still delivers them.
    void Stop() noexcept;

    oxa::result_t OnSessionActivated(browser_integration::web_session_monitor::IWebSession* session) noexcept override;
    oxa::result_t
    OnSessionDeactivated(browser_integration::web_session_monitor::IWebSession* session) noexcept override;
    // Fails, following nothing, when the session has no identifier or URL, or the lookup does not
    // start (as for an empty URL).
    oxa::result_t OnSessionCreated(browser_integration::web_session_monitor::IWebSession* session) noexcept override;
    oxa::result_t OnSessionClosed(browser_integration::web_session_monitor::IWebSession* session) noexcept override;

    oxa::result_t Run() noexcept override;

private:
    using SessionId = browser_integration::web_session_monitor::SessionId;

    oxa::result_t SetActive(browser_integration::web_session_monitor::IWebSession* session, bool active) noexcept;

    oxa::objptr_t<IBrowseDetectionSink> m_sink;
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerAsync> m_analyzer;
    std::mutex m_mutex;
    // Ordered as unsigned bytes, lexicographically.
    std::map<SessionId, oxa::objptr_t<BrowseDetectionNotifierObject>> m_sessions;
    bool m_stopped = false;
};

using WebSessionMonitorEventsObject = oxa::Object<WebSessionMonitorEvents, oxa::LocatorObjectFactory>;

} // namespace wz::browse_detection
