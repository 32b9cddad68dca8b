// A reader/writer lock that gives writers precedence: many readers share it, one writer holds it
// alone, a waiting writer keeps new readers out, and a release prefers a waiting writer to waiting
// readers; waiting writers take it in the order they came. The lock is handed over rather than
// competed for: the releasing thread sets the state for the very threads it wakes, so no thread
// that arrives meanwhile can take it first. Not recursive: a thread that holds it never takes it
// again. Any thread; the owner destroys it when no thread holds or waits for it.
#pragma once

#include "oxa/result.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace oxa::sync {

class ReadWriteLock
{
public:
    // The counters at one moment, for diagnostics and tests.
    struct Counters
    {
        // Readers that hold the lock, WriterHolds while a writer holds it, 0 when it is free.
        std::int32_t state = 0;
        std::uint32_t waitingReaders = 0;
        std::uint32_t waitingWriters = 0;
    };
    static constexpr std::int32_t WriterHolds = -1;

    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    // Sets the counters to 0, before any thread uses the lock. The waits need no other
    // preparation, so it cannot fail.
    result_t Init() noexcept;
    // Each answers 0 once the lock is held; a wait cannot be abandoned.
    result_t LockShared() noexcept;
    result_t LockExclusive() noexcept;
    // Releases a shared or an exclusive hold; always 0.
    result_t Unlock() noexcept;

    Counters Snapshot() const;

private:
    mutable std::mutex m_counters;
    std::condition_variable m_readersHandedOver;
    std::condition_variable m_writerHandedOver;
    std::uint32_t m_waitingReaders = 0;
    std::uint32_t m_waitingWriters = 0;
    std::int32_t m_state = 0;
    // Readers wait for the hand-over after the one they came behind; writers wait for their ticket
    // to be served. So a wake-up reaches exactly the threads it was meant for.
    std::uint64_t m_readerHandOvers = 0;
    std::uint64_t m_writerTickets = 0;
    std::uint64_t m_writersServed = 0;
};

} // namespace oxa::sync
