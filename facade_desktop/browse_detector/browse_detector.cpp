#include "facade_desktop/browse_detector/browse_detector.h"

#include "facade_desktop/browse_detector/detection_dispatcher.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <utility>

namespace wz::browse_detection {
namespace {

void TraceUnregistration(oxa::ITracer* tracer, const IBrowseDetectionSink* sink) noexcept
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Unregister sink = ", static_cast<const void*>(sink));
}

} // namespace

class BrowseDetector::Retired
{
public:
    explicit Retired(app_core::ITimerService& timer) noexcept : m_timer(timer)
    {}
    Retired(const Retired&) = delete;
    Retired& operator=(const Retired&) = delete;
    // Cancel waits for a run under way, unless it is called from inside that run.
    ~Retired()
    {
        if (m_events) {
            static_cast<void>(m_timer.Cancel(static_cast<oxa::IRunnable*>(m_events.Get())));
        }
    }

    void Take(oxa::objptr_t<WebSessionMonitorEventsObject> events) noexcept
    {
        m_events = std::move(events);
    }

private:
    app_core::ITimerService& m_timer;
    oxa::objptr_t<WebSessionMonitorEventsObject> m_events;
};

BrowseDetector::BrowseDetector(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_timer(oxa::GetInterface<app_core::ITimerService>(locator)),
      m_registrar(oxa::CreateInstance<ISinkRegistrar, DetectionDispatcher>(locator)),
      m_monitor(oxa::GetInterface<browser_integration::web_session_monitor::IWebSessionMonitor>(locator))
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "BrowseDetector created");
}

BrowseDetector::~BrowseDetector()
{
    Retired retired(*m_timer);
    static_cast<void>(UnsubscribeLocked(retired));
}

oxa::result_t BrowseDetector::RegisterSink(const oxa::types::vector_t<std::uint32_t>& categories,
                                           IBrowseDetectionSink* sink) noexcept
{
    Retired retired(*m_timer);
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Register new sink = ", static_cast<const void*>(sink));
        oxa::Check(sink != nullptr);
        const std::lock_guard lock(m_mutex);
        return RegisterLocked(categories, sink, retired);
    });
}

oxa::result_t BrowseDetector::UnregisterSink(IBrowseDetectionSink* sink) noexcept
{
    Retired retired(*m_timer);
    return oxa::AtBoundary(Tracer(), [&] {
        TraceUnregistration(Tracer(), sink);
        oxa::Check(sink != nullptr);
        const std::lock_guard lock(m_mutex);
        return UnregisterLocked(sink, retired);
    });
}

oxa::result_t BrowseDetector::RegisterLocked(const oxa::types::vector_t<std::uint32_t>& categories,
                                             IBrowseDetectionSink* sink, Retired& retired)
{
    try {
        bool first = false;
        oxa::CheckResult(m_registrar->Register(categories, sink, &first));
        if (!first) {
            return oxa::result::Ok;
        }
        const oxa::result_t subscribed = SubscribeLocked(retired);
        if (oxa::Failed(subscribed)) {
            // A sink left registered would keep the next one from subscribing: nothing would ever
            // be reported.
            TraceUnregistration(Tracer(), sink);
            static_cast<void>(UnregisterLocked(sink, retired));
        }
        return subscribed;
    } catch (...) {
        TraceUnregistration(Tracer(), sink);
        static_cast<void>(UnregisterLocked(sink, retired));
        throw;
    }
}

oxa::result_t BrowseDetector::UnregisterLocked(IBrowseDetectionSink* sink, Retired& retired)
{
    bool last = false;
    oxa::CheckResult(m_registrar->Unregister(sink, &last));
    return last ? UnsubscribeLocked(retired) : oxa::result::Ok;
}

oxa::result_t BrowseDetector::SubscribeLocked(Retired& retired) noexcept
{
    try {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Subscribe to web session monitor events");
        auto sink = oxa::query_interface_cast<IBrowseDetectionSink>(m_registrar.Get());
        m_events =
            oxa::MakeLocatorObject<WebSessionMonitorEventsObject, WebSessionMonitorEvents>(Locator(), std::move(sink));
        oxa::CheckResult(m_monitor->Subscribe(m_events.Get()));
        oxa::CheckResult(m_timer->RunPeriodically(m_events.Get(), ReportPeriodMs));
        return oxa::result::Ok;
    } catch (...) {
        if (const oxa::result_t undone = UnsubscribeLocked(retired); oxa::Failed(undone)) {
            oxa::tracer::Trace(
                Tracer(), oxa::trace_level::Error,
                "Failed to unsubscribe from web session monitor, error: ", static_cast<std::int32_t>(undone));
        }
        return ManageException();
    }
}

oxa::result_t BrowseDetector::UnsubscribeLocked(Retired& retired) noexcept
{
    if (!m_events) {
        return oxa::result::Ok;
    }
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Unsubscribe from web session monitor events");
    m_events->Stop();
    const oxa::result_t unsubscribed = m_monitor->Unsubscribe(m_events.Get());
    if (oxa::Failed(unsubscribed)) {
        oxa::tracer::Trace(
            Tracer(), oxa::trace_level::Error,
            "Failed to unsubscribe from web session monitor events, error: ", static_cast<std::int32_t>(unsubscribed));
    }
    retired.Take(std::move(m_events));
    return unsubscribed;
}

} // namespace wz::browse_detection
