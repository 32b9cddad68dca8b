// A lock that the thread holding it may take again: the critical section of the framework. It
// satisfies the standard Lockable requirements, so std::lock_guard and std::unique_lock take it.
#pragma once

#include <mutex>

namespace oxa::platform {

class RecursiveLock
{
public:
    // NOLINTBEGIN(readability-identifier-naming): the names std::lock_guard calls.
    void lock()
    {
        m_mutex.lock();
    }
    bool try_lock()
    {
        return m_mutex.try_lock();
    }
    void unlock()
    {
        m_mutex.unlock();
    }
    // NOLINTEND(readability-identifier-naming)

private:
    std::recursive_mutex m_mutex;
};

} // namespace oxa::platform
