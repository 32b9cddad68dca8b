// The calls through which code takes and releases a reader/writer lock (ReadWriteLock, or any type
// with its operations LockShared, LockExclusive and Unlock): a failure code throws
// oxa::CheckResultFailedException with that code where the caller stands. The scoped guards take
// the lock through them in their constructor and release it in their destructor; one guard
// belongs to one thread.
#pragma once

#include "internal/oxa/exception.h"

#include <source_location>

namespace oxa::sync {

namespace lock_traits {

template <class Lockable>
void LockShared(Lockable& lock, std::source_location where = std::source_location::current())
{
    CheckResult(lock.LockShared(), where);
}

template <class Lockable>
void Lock(Lockable& lock, std::source_location where = std::source_location::current())
{
    CheckResult(lock.LockExclusive(), where);
}

template <class Lockable>
void UnlockShared(Lockable& lock, std::source_location where = std::source_location::current())
{
    CheckResult(lock.Unlock(), where);
}

template <class Lockable>
void Unlock(Lockable& lock, std::source_location where = std::source_location::current())
{
    CheckResult(lock.Unlock(), where);
}

} // namespace lock_traits

template <class Lockable>
class ScopedSharedLock
{
public:
    explicit ScopedSharedLock(Lockable& lock, std::source_location where = std::source_location::current())
        : m_lock(lock)
    {
        lock_traits::LockShared(m_lock, where);
    }
    ScopedSharedLock(const ScopedSharedLock&) = delete;
    ScopedSharedLock& operator=(const ScopedSharedLock&) = delete;
    // A destructor cannot report a failing release; ReadWriteLock's release never fails.
    ~ScopedSharedLock()
    {
        static_cast<void>(m_lock.Unlock());
    }

private:
    Lockable& m_lock;
};

template <class Lockable>
class ScopedExclusiveLock
{
public:
    explicit ScopedExclusiveLock(Lockable& lock, std::source_location where = std::source_location::current())
        : m_lock(lock)
    {
        lock_traits::Lock(m_lock, where);
    }
    ScopedExclusiveLock(const ScopedExclusiveLock&) = delete;
    ScopedExclusiveLock& operator=(const ScopedExclusiveLock&) = delete;
    // A destructor cannot report a failing release; ReadWriteLock's release never fails.
    ~ScopedExclusiveLock()
    {
        static_cast<void>(m_lock.Unlock());
    }

private:
    Lockable& m_lock;
};

} // namespace oxa::sync
