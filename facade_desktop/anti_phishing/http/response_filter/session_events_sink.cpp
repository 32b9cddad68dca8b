/*
 * Forwards the reports of one session to the host's sink and returns the host's answers, but
 * swallows one kind of final verdict once ReportNotBlocked has run. The two are tied by an atomic
 * flag that is set once and not cleared, so an object must not be reused for another session.
 */
#include "facade_desktop/anti_phishing/http/response_filter/session_events_sink.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <atomic>
#include <utility>

namespace wz::anti_phishing::http {
namespace {

class SessionEventsSink : public ISessionEventsSink,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ISessionEventsSink>;

    explicit SessionEventsSink(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<IHttpFilterEventsSink> hostSink) noexcept
    {
        m_hostSink = std::move(hostSink);
    }

    // The clean outcome without a source is what a session's dispatcher reports when it goes
    // without any report; after a detection that was not blocked it would be false.
    oxa::result_t OnFinalVerdict(const FilterVerdictEvent* event) noexcept override
    {
        // All three conditions must hold. A verdict with detected 0 but a real source, or any with
        // detected 1, still reaches the host after a refused block.
        if (m_notBlockedReported.load() && event->detected == 0 &&
            event->source == anti_phishing_facade::DetectSource::None) {
            return oxa::result::Ok;
        }
        return m_hostSink->OnFinalVerdict(event);
    }
    oxa::result_t OnApprovedDetection(const FilterDetectionEvent* event) noexcept override
    {
        return m_hostSink->OnApprovedDetection(event);
    }
    oxa::result_t OnNotBlockedDetection(const FilterDetectionEvent* event) noexcept override
    {
        return m_hostSink->OnNotBlockedDetection(event);
    }

    void ReportNotBlocked(const FilterDetectionEvent& event) override
    {
        // Set before the host is called, so that a clean verdict arriving on another thread during
        // that call is already held back.
        m_notBlockedReported.store(true);
        static_cast<void>(m_hostSink->OnNotBlockedDetection(&event));
    }

private:
    oxa::objptr_t<IHttpFilterEventsSink> m_hostSink;
    std::atomic<bool> m_notBlockedReported{false};
};

} // namespace

oxa::objptr_t<ISessionEventsSink> CreateSessionEventsSink(oxa::IServiceLocator* locator,
                                                          IHttpFilterEventsSink* hostSink)
{
    // Checked once here because the methods above use the sink without a test.
    oxa::Check(hostSink != nullptr);
    return oxa::MakeLocatorObject<ISessionEventsSink, SessionEventsSink>(
        locator, oxa::objptr_t<IHttpFilterEventsSink>(hostSink));
}

} // namespace wz::anti_phishing::http
