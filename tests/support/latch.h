// A single-use barrier for test threads with the members of std::latch that the tests use, on a
// mutex and a condition variable. std::latch waits on atomics, and the standard library of MinGW-w64
// GCC 12 can miss the wake-up of such a wait and hang. Any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace wz::test {

class Latch
{
public:
    explicit Latch(std::ptrdiff_t expected) : m_count(expected)
    {}
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;

    // NOLINTBEGIN(readability-identifier-naming): std::latch's names, so that it reads as one.
    void count_down()
    {
        const std::lock_guard lock(m_mutex);
        if (m_count == 0) {
            return;
        }
        --m_count;
        if (m_count == 0) {
            m_reached.notify_all();
        }
    }

    void wait() const
    {
        std::unique_lock lock(m_mutex);
        m_reached.wait(lock, [this] { return m_count == 0; });
    }

    void arrive_and_wait()
    {
        count_down();
        wait();
    }
    // NOLINTEND(readability-identifier-naming)

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_reached;
    std::ptrdiff_t m_count;
};

} // namespace wz::test
