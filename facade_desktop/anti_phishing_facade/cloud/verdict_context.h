// The mail session's final verdict: the verdict and its details, and an event that is set
// whenever no cloud request is pending or a detection has been stored, so that the session can
// wait for the cloud with a time-out. The session writes and reads the verdict and the event's
// state under one lock, the details under another. Any thread.
#pragma once

#include "internal/platform/event.h"
#include "internal/platform/recursive_lock.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing_facade::internal {

class VerdictContext
{
public:
    // The event is made set; a failure throws std::runtime_error.
    VerdictContext();
    VerdictContext(const VerdictContext&) = delete;
    VerdictContext& operator=(const VerdictContext&) = delete;

    // Done sets the event; not done resets it unless a detection is stored. A failure throws
    // std::runtime_error.
    void SetPendingState(bool done);
    // Waits up to `timeoutMs`: true when the event is set, false when the time ran out first. A
    // wait that the system gives up or that fails throws std::runtime_error.
    bool Wait(std::uint32_t timeoutMs) const;

    Verdict GetVerdict() const;
    // Stores a detection, which ends the wait for good: the event is set and stays so.
    void StoreDetection(const Verdict& verdict);

    VerdictDetails CopyDetails() const;
    void SetDatabaseRecord(const DatabaseRecordInfo& record);
    void SetHeuristic(const HeuristicVerdictInfo& heuristic);

private:
    Verdict m_verdict;
    VerdictDetails m_details;
    oxa::platform::ManualResetEvent m_event;
    // Guards the verdict and the event's state.
    mutable oxa::platform::RecursiveLock m_verdictLock;
    // Guards the details.
    mutable oxa::platform::RecursiveLock m_detailsLock;
};

} // namespace wz::anti_phishing_facade::internal
