// What a stand-in service, or a test's fake, keeps of the calls it was given, for the tests to
// read: a list that any thread may add to. A host that serves any number of exchanges turns keeping off, since the list
// would grow with each of them; what is added then is dropped. Keeping is on at first.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace wz::host {

template <class Record>
class KeptRecords
{
public:
    void Keep(bool keep) noexcept
    {
        m_keep.store(keep, std::memory_order_relaxed);
    }

    // May throw std::bad_alloc while keeping.
    void Add(Record record)
    {
        if (!m_keep.load(std::memory_order_relaxed)) {
            return;
        }
        const std::lock_guard lock(m_mutex);
        m_records.push_back(std::move(record));
    }

    std::vector<Record> All() const
    {
        const std::lock_guard lock(m_mutex);
        return m_records;
    }
    std::size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_records.size();
    }
    // Everything kept so far; the list is empty after.
    std::vector<Record> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_records, {});
    }
    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        m_records.clear();
    }

private:
    std::atomic<bool> m_keep{true};
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace wz::host
