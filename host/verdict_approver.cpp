/*
 * Answers each verdict from settings that tests change under m_mutex, after putting the question
 * in m_asked, which is read and written here without that mutex.
 */
#include "host/verdict_approver.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"

#include <utility>

namespace wz::host {

oxa::result_t VerdictApprover::ApproveVerdict(const wz::anti_malware::ProcessUrlVerdict* verdict,
                                              bool* approved) noexcept
{
    if (verdict == nullptr || approved == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // An injected failure leaves before the record is made, so Asked does not show that call,
    // while one failed through Fail is recorded first.
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        std::u16string url(verdict->url.view());
        // The URL is copied into the record, not moved, because the lookup in m_refused still
        // needs it.
        m_asked.Add({url, verdict->uniqueProcessId, verdict->detectSource});
        const std::lock_guard lock(m_mutex);
        if (m_failure != oxa::result::Ok) {
            return m_failure;
        }
        *approved = !m_refusesAll && !m_refused.contains(url);
        return oxa::result::Ok;
    });
}

void VerdictApprover::Refuse(std::u16string url)
{
    const std::lock_guard lock(m_mutex);
    // Nothing here takes a URL out again, so it stays refused after RefuseAll(false); adding it
    // twice changes nothing.
    m_refused.insert(std::move(url));
}

void VerdictApprover::RefuseAll(bool refused)
{
    const std::lock_guard lock(m_mutex);
    m_refusesAll = refused;
}

void VerdictApprover::Fail(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failure = code;
}

std::vector<HostUrlVerdict> VerdictApprover::Asked() const
{
    return m_asked.All();
}

} // namespace wz::host
