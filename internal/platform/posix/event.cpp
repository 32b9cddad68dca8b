#include "internal/platform/event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>

namespace oxa::platform {

struct ManualResetEvent::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    // Changed under `mutex` only: a waiter counted there releases it only as it blocks, and Set
    // cannot act before it has taken it.
    std::atomic<std::size_t> waiters{0};
};

ManualResetEvent::ManualResetEvent() noexcept = default;

ManualResetEvent::~ManualResetEvent() = default;

result_t ManualResetEvent::Create() noexcept
{
    auto* state = new (std::nothrow) State();
    if (state == nullptr) {
        return result::OutOfMemory;
    }
    m_state.reset(state);
    return result::Ok;
}

result_t ManualResetEvent::Set() noexcept
{
    if (!m_state) {
        return result::InvalidHandle;
    }
    try {
        // Notified under the lock: a waiter that wakes may destroy the event at once, so nothing of
        // it may be touched once the lock is left.
        const std::lock_guard lock(m_state->mutex);
        m_state->set = true;
        m_state->changed.notify_all();
    } catch (const std::system_error&) {
        return result::UnspecifiedPlatformError;
    }
    return result::Ok;
}

result_t ManualResetEvent::Reset() noexcept
{
    if (!m_state) {
        return result::InvalidHandle;
    }
    try {
        const std::lock_guard lock(m_state->mutex);
        m_state->set = false;
    } catch (const std::system_error&) {
        return result::UnspecifiedPlatformError;
    }
    return result::Ok;
}

WaitOutcome ManualResetEvent::Wait(std::uint32_t timeoutMs) const noexcept
{
    if (!m_state) {
        return {WaitResult::Failed, result::InvalidHandle};
    }
    try {
        std::unique_lock lock(m_state->mutex);
        const auto isSet = [this] { return m_state->set; };
        ++m_state->waiters;
        bool set = true;
        if (timeoutMs == Infinite) {
            m_state->changed.wait(lock, isSet);
        } else {
            set = m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet);
        }
        --m_state->waiters;
        return {set ? WaitResult::Signalled : WaitResult::TimedOut, result::Ok};
    } catch (const std::system_error&) {
        return {WaitResult::Failed, result::UnspecifiedPlatformError};
    }
}

std::size_t ManualResetEvent::Waiters() const noexcept
{
    return m_state ? m_state->waiters.load() : 0;
}

} // namespace oxa::platform
