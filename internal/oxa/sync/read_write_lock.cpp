#include "internal/oxa/sync/read_write_lock.h"

namespace oxa::sync {

result_t ReadWriteLock::Init() noexcept
{
    const std::lock_guard lock(m_counters);
    m_waitingReaders = 0;
    m_waitingWriters = 0;
    m_state = 0;
    m_readerHandOvers = 0;
    m_writerTickets = 0;
    m_writersServed = 0;
    return result::Ok;
}

result_t ReadWriteLock::LockShared() noexcept
{
    std::unique_lock lock(m_counters);
    if (m_state != WriterHolds && m_waitingWriters == 0) {
        ++m_state;
        return result::Ok;
    }
    ++m_waitingReaders;
    // The releasing thread counts this reader into the state before it wakes it.
    const auto handOver = m_readerHandOvers;
    m_readersHandedOver.wait(lock, [&] { return m_readerHandOvers != handOver; });
    return result::Ok;
}

result_t ReadWriteLock::LockExclusive() noexcept
{
    std::unique_lock lock(m_counters);
    if (m_state == 0) {
        m_state = WriterHolds;
        return result::Ok;
    }
    ++m_waitingWriters;
    const auto ticket = m_writerTickets++;
    m_writerHandedOver.wait(lock, [&] { return m_writersServed > ticket; });
    return result::Ok;
}

result_t ReadWriteLock::Unlock() noexcept
{
    const std::lock_guard lock(m_counters);
    if (m_state == WriterHolds) {
        m_state = 0;
    } else if (m_state > 0) {
        --m_state;
    }
    if (m_state != 0) {
        return result::Ok;
    }
    // Woken while the counters are still locked: a woken thread may release the lock and its owner
    // destroy it as soon as this call lets go of them.
    if (m_waitingWriters > 0) {
        --m_waitingWriters;
        m_state = WriterHolds;
        ++m_writersServed;
        m_writerHandedOver.notify_all();
    } else if (m_waitingReaders > 0) {
        m_state = static_cast<std::int32_t>(m_waitingReaders);
        m_waitingReaders = 0;
        ++m_readerHandOvers;
        m_readersHandedOver.notify_all();
    }
    return result::Ok;
}

ReadWriteLock::Counters ReadWriteLock::Snapshot() const
{
    const std::lock_guard lock(m_counters);
    return {m_state, m_waitingReaders, m_waitingWriters};
}

} // namespace oxa::sync
