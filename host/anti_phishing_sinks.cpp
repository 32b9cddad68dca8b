/*
 * Answers the module's questions about detections and records its reports on filtered responses.
 * Each call passes HostCallFaults first, so a test can make it fail before anything is kept;
 * otherwise the texts are copied into strings of the host's own. The copying can throw while the
 * methods are noexcept, so it runs inside AtBoundarySilently.
 */
#include "host/anti_phishing_sinks.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"

#include <utility>

namespace wz::host {

oxa::result_t PhishingVerdictApprover::ApproveVerdict(const wz::anti_phishing::HostApprovalRequest* request,
                                                      std::uint8_t* approved) noexcept
{
    // Null arguments are turned down before the fault check, and such a call is not recorded.
    if (request == nullptr || approved == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        std::u16string url(request->url.view());
        // The question is recorded before the lock is taken and before the failure is looked at,
        // so a call that answers a code set by Fail still shows up in Asked().
        m_asked.Add({url, request->uniqueProcessId, request->source});
        // The lock covers the failure and the refused set together, so one answer does not mix the
        // states before and after a change. The URL is looked up as an exact string: one that
        // differs from a refused URL in letter case or a final slash is approved.
        const std::lock_guard lock(m_mutex);
        if (m_failure != oxa::result::Ok) {
            return m_failure;
        }
        *approved = m_refused.contains(url) ? 0 : 1;
        return oxa::result::Ok;
    });
}

void PhishingVerdictApprover::Refuse(std::u16string url)
{
    const std::lock_guard lock(m_mutex);
    // Refusing the same URL twice changes nothing, as the set keeps one copy.
    m_refused.insert(std::move(url));
}

void PhishingVerdictApprover::Fail(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failure = code;
}

std::vector<PhishingApproval> PhishingVerdictApprover::Asked() const
{
    return m_asked.All();
}

oxa::result_t FilterEventsRecorder::OnFinalVerdict(const wz::anti_phishing::FilterVerdictEvent* event) noexcept
{
    if (event == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        m_events.Add({FilterEventKind::FinalVerdict, std::u16string(event->url.view()), event->uniqueProcessId,
                      event->detected, event->source, std::u16string(event->attackTargetUrl.view())});
    });
}

// The null check is left to KeepDetection, so here an injected fault comes first: a null event
// then gets InjectedFailure, where OnFinalVerdict would answer InvalidArgument.
oxa::result_t FilterEventsRecorder::OnApprovedDetection(const wz::anti_phishing::FilterDetectionEvent* event) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return KeepDetection(FilterEventKind::ApprovedDetection, event);
}

oxa::result_t FilterEventsRecorder::OnNotBlockedDetection(const wz::anti_phishing::FilterDetectionEvent* event) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return KeepDetection(FilterEventKind::NotBlockedDetection, event);
}

std::vector<FilterEvent> FilterEventsRecorder::Events() const
{
    return m_events.All();
}

oxa::result_t FilterEventsRecorder::KeepDetection(FilterEventKind kind,
                                                  const wz::anti_phishing::FilterDetectionEvent* event) noexcept
{
    if (event == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // The kind tells the two callers' records apart. A detection event stands for something
    // detected, so 1 is written where a final verdict copies its own flag.
    return oxa::AtBoundarySilently([&] {
        m_events.Add({kind, std::u16string(event->url.view()), event->uniqueProcessId, 1, event->source,
                      std::u16string(event->attackTargetUrl.view())});
    });
}

} // namespace wz::host
