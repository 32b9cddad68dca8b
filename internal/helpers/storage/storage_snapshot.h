// Data that follows storage updates: the snapshot in force, which any number of threads read at
// once, and the one that an update has read and not yet committed. A snapshot is built whole by a
// load and never changed afterwards; readers copy the pointer under the lock and work on their
// copy without it, so an update never waits for a reader.
//
// The four operations are those of the host's storage cycle (app_core/service_manager), which the
// host calls one after another, never two at a time; Current may run on any thread meanwhile.
// A load is `bool(T&)`: it fills the snapshot and says whether the result is usable.
#pragma once

#include "internal/platform/recursive_lock.h"

#include <memory>
#include <mutex>
#include <utility>

namespace wz::helpers {

template <class T>
class StorageSnapshot
{
public:
    // The snapshot in force; null before the first load.
    std::shared_ptr<const T> Current() const
    {
        const std::lock_guard lock(m_lock);
        return m_live;
    }

    // SetStorage: a new snapshot is in force at once and is filled under the lock, so that queries
    // wait for the whole load. A load that fails, by its answer or by an exception, leaves in force
    // what it read so far.
    template <class Load>
    bool Set(Load&& load)
    {
        const std::lock_guard lock(m_lock);
        m_live = std::make_shared<T>();
        return std::forward<Load>(load)(*m_live);
    }

    // SetStorage for data that is no use half read: the new snapshot is loaded aside and is in force
    // only once the load succeeded; a load that fails, by its answer or by an exception, leaves the
    // snapshot in force as it was.
    template <class Load>
    bool Replace(Load&& load)
    {
        auto loaded = std::make_shared<T>();
        if (!std::forward<Load>(load)(*loaded)) {
            return false;
        }
        std::shared_ptr<T> previous;
        {
            const std::lock_guard lock(m_lock);
            previous = std::exchange(m_live, std::move(loaded));
        }
        return true;
    }

    // VerifyUpdate: loads a new snapshot, without the lock, for a later Commit. A load that fails,
    // by its answer or by an exception, leaves nothing pending.
    template <class Load>
    bool Verify(Load&& load)
    {
        m_pending.reset();
        auto loaded = std::make_shared<T>();
        if (!std::forward<Load>(load)(*loaded)) {
            return false;
        }
        m_pending = std::move(loaded);
        return true;
    }

    // CommitUpdate: the pending snapshot is in force from now on; the previous one goes when its
    // last reader lets it go. With nothing pending the snapshot in force stays. Answers whether one
    // was pending.
    bool Commit()
    {
        std::shared_ptr<T> previous;
        {
            const std::lock_guard lock(m_lock);
            if (!m_pending) {
                return false;
            }
            previous = std::exchange(m_live, std::move(m_pending));
        }
        return true;
    }

    // RollbackUpdate: forgets the pending snapshot.
    void Rollback() noexcept
    {
        m_pending.reset();
    }

private:
    mutable oxa::platform::RecursiveLock m_lock;
    std::shared_ptr<T> m_live;
    // Touched only by the storage cycle, which never overlaps itself.
    std::shared_ptr<T> m_pending;
};

} // namespace wz::helpers
