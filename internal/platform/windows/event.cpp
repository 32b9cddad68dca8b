#include "internal/platform/event.h"

#include "win32_call.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace oxa::platform {
namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const noexcept
    {
        CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

} // namespace

struct ManualResetEvent::State
{
    UniqueHandle event;
    // Counts the threads between the start and the end of Wait. A manual-reset event stays set, so a
    // counted thread that has not yet blocked when Set acts finds the event set as it blocks: Set
    // releases it all the same.
    mutable std::atomic<std::size_t> waiters{0};
};

ManualResetEvent::ManualResetEvent() noexcept = default;

ManualResetEvent::~ManualResetEvent() = default;

result_t ManualResetEvent::Create() noexcept
{
    auto state = std::unique_ptr<State>(new (std::nothrow) State());
    if (!state) {
        return result::OutOfMemory;
    }
    // Manual reset, not set, unnamed: no other process can find it.
    state->event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!state->event) {
        return windows::LastErrorCode();
    }
    m_state = std::move(state);
    return result::Ok;
}

result_t ManualResetEvent::Set() noexcept
{
    if (!m_state) {
        return result::InvalidHandle;
    }
    return SetEvent(m_state->event.get()) ? result::Ok : windows::LastErrorCode();
}

result_t ManualResetEvent::Reset() noexcept
{
    if (!m_state) {
        return result::InvalidHandle;
    }
    return ResetEvent(m_state->event.get()) ? result::Ok : windows::LastErrorCode();
}

WaitOutcome ManualResetEvent::Wait(std::uint32_t timeoutMs) const noexcept
{
    static_assert(Infinite == INFINITE);
    if (!m_state) {
        return {WaitResult::Failed, result::InvalidHandle};
    }
    ++m_state->waiters;
    const DWORD answer = WaitForSingleObjectEx(m_state->event.get(), timeoutMs, FALSE);
    // Read before anything else can change the thread's last error.
    const WaitOutcome outcome = [answer]() -> WaitOutcome {
        switch (answer) {
        case WAIT_OBJECT_0:
            return {WaitResult::Signalled, result::Ok};
        case WAIT_TIMEOUT:
            return {WaitResult::TimedOut, result::Ok};
        case WAIT_ABANDONED:
            return {WaitResult::Abandoned, result::WaitAbandoned};
        default:
            return {WaitResult::Failed, windows::LastErrorCode()};
        }
    }();
    --m_state->waiters;
    return outcome;
}

std::size_t ManualResetEvent::Waiters() const noexcept
{
    return m_state ? m_state->waiters.load() : 0;
}

} // namespace oxa::platform
