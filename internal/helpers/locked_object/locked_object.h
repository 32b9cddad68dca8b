// A value that is reached only under its own lock: Lock() enters the lock and returns an accessor,
// and the lock is held until the accessor is unlocked or destroyed. The lock is recursive, so a
// thread that holds an accessor may take another. Keep accessors short: copy or swap the value,
// then unlock; never call out to the host while holding one. Any thread; the accessor belongs to
// the thread that took it.
#pragma once

#include "internal/platform/recursive_lock.h"

#include <utility>

namespace wz::helpers {

template <class T>
class LockedObject
{
public:
    class Accessor
    {
    public:
        Accessor(const Accessor&) = delete;
        Accessor& operator=(const Accessor&) = delete;
        ~Accessor()
        {
            Unlock();
        }

        // Leaves the lock; the value is out of reach from then on. A second call does nothing.
        void Unlock() noexcept
        {
            if (m_lock == nullptr) {
                return;
            }
            m_value = nullptr;
            m_lock->unlock();
            m_lock = nullptr;
        }

        // Null once unlocked.
        T* Get() const noexcept
        {
            return m_value;
        }
        T& operator*() const noexcept
        {
            return *m_value;
        }
        T* operator->() const noexcept
        {
            return m_value;
        }

    private:
        friend class LockedObject;

        // Takes over `lock`, which the caller has entered.
        Accessor(oxa::platform::RecursiveLock& lock, T& value) noexcept : m_lock(&lock), m_value(&value)
        {}

        oxa::platform::RecursiveLock* m_lock;
        T* m_value;
    };

    template <class... Args>
    explicit LockedObject(Args&&... args) : m_value(std::forward<Args>(args)...)
    {}
    LockedObject(const LockedObject&) = delete;
    LockedObject& operator=(const LockedObject&) = delete;

    [[nodiscard]] Accessor Lock()
    {
        m_lock.lock();
        return Accessor(m_lock, m_value);
    }

private:
    oxa::platform::RecursiveLock m_lock;
    T m_value;
};

} // namespace wz::helpers
