/*
 * Keeps a verdict and its details behind two locks, with an event that tells a waiting thread when
 * there is nothing left to wait for. The event changes only under the verdict lock once the object
 * is built, so a stored detection and a new pending state cannot cross. Waiting itself takes no
 * lock; a thread that was woken then reads copies through the getters.
 */
#include "facade_desktop/anti_phishing_facade/cloud/verdict_context.h"

#include "oxa/result.h"

#include <mutex>
#include <stdexcept>

namespace wz::anti_phishing_facade::internal {
namespace {

using oxa::platform::WaitResult;

// A wait that failed with this code ran out of time.
constexpr oxa::result_t WaitTimedOutCode = 1;

void Require(oxa::result_t code, const char* failure)
{
    if (oxa::Failed(code)) {
        throw std::runtime_error(failure);
    }
}

} // namespace

VerdictContext::VerdictContext()
{
    Require(m_event.Create(), "VerdictContext creating event failed");
    // No request is pending yet, so a Wait before the first SetPendingState(false) returns true at
    // once.
    Require(m_event.Set(), "VerdictContext set event failed");
}

void VerdictContext::SetPendingState(bool done)
{
    // The lock covers the test and the Reset together. Otherwise a StoreDetection between them
    // would have its Set undone, and a waiter would sit out its time beside a stored verdict.
    const std::lock_guard lock(m_verdictLock);
    if (done) {
        Require(m_event.Set(), "VerdictContext event set failed");
        return;
    }
    // A stored detection is final: there is nothing left to wait for.
    if (m_verdict.detected == 0) {
        Require(m_event.Reset(), "VerdictContext event reset failed");
    }
}

bool VerdictContext::Wait(std::uint32_t timeoutMs) const
{
    constexpr const char* Failure = "VerdictContext.m_finalVerdictReady.Wait failed";
    // No lock is held here: the methods that set the event need m_verdictLock, so a wait under it
    // would keep other threads from ending the wait.
    const auto outcome = m_event.Wait(timeoutMs);
    switch (outcome.result) {
    case WaitResult::Signalled:
        return true;
    case WaitResult::TimedOut:
        return false;
    case WaitResult::Abandoned:
        throw std::runtime_error(Failure);
    case WaitResult::Failed:
        break;
    }
    Require(outcome.error, Failure);
    return outcome.error != WaitTimedOutCode;
}

Verdict VerdictContext::GetVerdict() const
{
    const std::lock_guard lock(m_verdictLock);
    return m_verdict;
}

// The verdict's `detected` must not be 0, or a later SetPendingState(false) resets the event. A
// second detection replaces the first.
void VerdictContext::StoreDetection(const Verdict& verdict)
{
    const std::lock_guard lock(m_verdictLock);
    m_verdict = verdict;
    Require(m_event.Set(), "VerdictContext event set failed");
}

VerdictDetails VerdictContext::CopyDetails() const
{
    const std::lock_guard lock(m_detailsLock);
    return m_details;
}

void VerdictContext::SetDatabaseRecord(const DatabaseRecordInfo& record)
{
    const std::lock_guard lock(m_detailsLock);
    // A later record replaces the earlier one whole; the heuristic part stays as it was.
    m_details.databaseRecord.emplace(record);
}

void VerdictContext::SetHeuristic(const HeuristicVerdictInfo& heuristic)
{
    const std::lock_guard lock(m_detailsLock);
    m_details.heuristic.emplace(heuristic);
}

} // namespace wz::anti_phishing_facade::internal
