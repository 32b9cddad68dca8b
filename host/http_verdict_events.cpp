/*
 * Reduces the three verdict callbacks to one record type and appends it to a shared list, from
 * which Events answers a copy.
 */
#include "host/http_verdict_events.h"

#include "internal/oxa/boundary.h"

#include <string>
#include <utility>

namespace wz::host {

oxa::result_t HttpVerdictEvents::OnUrlPassed(const wz::anti_malware::UrlPassedEvent& event) noexcept
{
    return Keep(VerdictEventKind::Passed, event.url, event.uniqueProcessId, event.detectSource, event.passReason);
}

// A ProcessUrlVerdict is recorded without a pass reason of its own, so NotDetected fills the field
// and events of this kind compare equal by their verdict alone.
oxa::result_t HttpVerdictEvents::OnUrlBlocked(const wz::anti_malware::ProcessUrlVerdict& verdict) noexcept
{
    return Keep(VerdictEventKind::Blocked, verdict.url, verdict.uniqueProcessId, verdict.detectSource,
                wz::anti_malware::PassReason::NotDetected);
}

oxa::result_t HttpVerdictEvents::OnUrlNotBlocked(const wz::anti_malware::ProcessUrlVerdict& verdict) noexcept
{
    return Keep(VerdictEventKind::NotBlocked, verdict.url, verdict.uniqueProcessId, verdict.detectSource,
                wz::anti_malware::PassReason::NotDetected);
}

std::vector<VerdictEvent> HttpVerdictEvents::Events() const
{
    return m_events.All();
}

// The URL's text is copied into the record, so the event's string need not outlive the call. That
// copy can throw, and the callbacks are noexcept, hence the boundary.
oxa::result_t HttpVerdictEvents::Keep(VerdictEventKind kind, const oxa::string16_t& url, std::uint64_t uniqueProcessId,
                                      wz::anti_malware::DetectSource detectSource,
                                      wz::anti_malware::PassReason passReason) noexcept
{
    return oxa::AtBoundarySilently(
        [&] { m_events.Add({kind, {std::u16string(url.view()), uniqueProcessId, detectSource}, passReason}); });
}

} // namespace wz::host
