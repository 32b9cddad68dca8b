// An unnamed manual-reset event: once set it stays set until reset, and every wait returns at
// once. Any thread may set, reset and wait.
#pragma once

#include "oxa/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace oxa::platform {

enum class WaitResult
{
    Signalled,
    TimedOut,
    // The system gave the wait up (a Windows wait can end so).
    Abandoned,
    // The wait itself failed; `error` says why.
    Failed,
};

struct WaitOutcome
{
    WaitResult result = WaitResult::Failed;
    result_t error = result::Ok;
};

class ManualResetEvent
{
public:
    // Waits without a limit.
    static constexpr std::uint32_t Infinite = 0xFFFFFFFF;

    // Not yet usable: Create makes the system's event.
    ManualResetEvent() noexcept;
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;
    // A failure to close is ignored.
    ~ManualResetEvent();

    // Makes the event, not set; 0 or the code of the system's error.
    result_t Create() noexcept;
    // 0 or the code of the system's error.
    result_t Set() noexcept;
    // Makes it not set again, for the waits that follow; 0 or the code of the system's error.
    result_t Reset() noexcept;
    // At most `timeoutMs` milliseconds, or Infinite.
    WaitOutcome Wait(std::uint32_t timeoutMs) const noexcept;
    // The threads inside Wait now. A thread that is counted is blocked on the event by the time a
    // Set can act, so a test that sets the event once its waiters are counted sees Set release
    // them, rather than find them not yet waiting.
    std::size_t Waiters() const noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace oxa::platform
