// What a stand-in service, or a test's fake, keeps of the calls it was given, for the tests to
// read: a list that any thread may add to. A host that serves any number of exchanges turns keeping off, since the list
// would grow with each of them; what is added then is dropped. Keeping is on at first. A sink of
// the host that only keeps what it hears is a RecordingSink.
#pragma once

#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"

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

// A host sink that keeps a record of each call and answers what a test chose, 0 at first; the
// record is kept either way. The sink of a feature names its calls and what it keeps of each.
template <class Interface, class Record>
class RecordingSink : public HostObject<Interface>
{
public:
    // What every call answers from now on.
    void Answer(oxa::result_t code) noexcept
    {
        m_answer.store(code);
    }
    void KeepRecords(bool keep) noexcept
    {
        m_records.Keep(keep);
    }
    std::vector<Record> Events() const
    {
        return m_records.All();
    }

protected:
    ~RecordingSink() = default;

    // Keeps the record that `makeRecord` returns; the chosen answer, or the failure to make or keep
    // the record.
    template <class MakeRecord>
    oxa::result_t KeepAndAnswer(MakeRecord&& makeRecord) noexcept
    {
        const oxa::result_t kept = oxa::AtBoundarySilently([&] { m_records.Add(makeRecord()); });
        return oxa::Failed(kept) ? kept : m_answer.load();
    }

private:
    std::atomic<oxa::result_t> m_answer{oxa::result::Ok};
    KeptRecords<Record> m_records;
};

} // namespace wz::host
