// Small stand-ins for the host's locator, allocator and tracer, for tests that drive the runtime
// through its interfaces. They are host objects: they are not counted in the module's object
// count and never delete themselves. The test owns them and reads their reference counts, which
// start at 0 and say how many references others still hold (negative after a surplus Release).
// A locator holds one reference to each service it serves, so declare it after its services.
// Any thread may call them.
#pragma once

#include "oxa/allocator.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace wz::testing {

// Reference counting and QueryInterface of a host object that offers I alone (also as ID 0).
template <class I>
class FakeObject : public I
{
public:
    FakeObject() = default;
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (iid != 0 && iid != I::Iid) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return oxa::result::Ok;
    }

    std::int32_t References() const noexcept
    {
        return m_references.load();
    }

protected:
    ~FakeObject() = default;

private:
    std::atomic<std::int32_t> m_references{0};
};

// Counts its live blocks and can be told to refuse a request.
class FakeAllocator final : public FakeObject<oxa::IAllocator>
{
public:
    FakeAllocator() = default;
    ~FakeAllocator();

    void* Alloc(std::uint32_t size) noexcept override;
    void Reserved4() noexcept override
    {}
    void Free(void* block) noexcept override;

    // The `n`th request from now on (1: the next one) answers null.
    void FailRequest(std::uint32_t n);

    std::size_t LiveBlocks() const;
    std::uint32_t Requests() const;
    // Blocks handed to Free that this allocator never gave out, or gave out and took back.
    std::uint32_t ForeignFrees() const;

private:
    mutable std::mutex m_mutex;
    std::set<void*> m_live;
    std::uint32_t m_requests = 0;
    std::uint32_t m_failingRequest = 0;
    std::uint32_t m_foreignFrees = 0;
};

struct TraceRecord
{
    std::uint32_t level;
    std::string text;

    friend bool operator==(const TraceRecord&, const TraceRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const TraceRecord& record)
    {
        return stream << record.level << " \"" << record.text << '"';
    }
};

// Keeps the committed records. Every level is on until told otherwise; an off level answers 1.
// Growth always moves the record, so that a stale pointer shows, and can be refused.
class FakeTracer final : public FakeObject<oxa::ITracer>
{
public:
    FakeTracer() = default;
    ~FakeTracer();

    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override;
    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override;

    // Levels above `level` are off from now on.
    void TraceUpTo(std::uint32_t level);
    void RefuseGrowth(bool refuse);

    std::vector<TraceRecord> Records() const;
    // Records asked for and not committed yet.
    std::size_t OpenRecords() const;
    // GetRecord calls for a new record, whether the level was on or not.
    std::uint32_t RecordRequests() const;
    // The sizes that growth requests asked for, in order.
    std::vector<std::uint32_t> GrowthRequests() const;
    // Growth requests and commits for buffers that are no open record, and commits longer than
    // their record.
    std::uint32_t Faults() const;

private:
    struct OpenRecord
    {
        std::uint32_t level;
        std::uint32_t size;
        std::unique_ptr<char[]> block;
    };

    mutable std::mutex m_mutex;
    std::map<char*, OpenRecord> m_open;
    std::vector<TraceRecord> m_records;
    std::vector<std::uint32_t> m_growthRequests;
    std::uint32_t m_highestLevel = UINT32_MAX;
    std::uint32_t m_recordRequests = 0;
    std::uint32_t m_faults = 0;
    bool m_refuseGrowth = false;
};

// Serves services by interface ID and, when the caller names one, class ID; a missing service is
// 0x8000004C.
class FakeLocator final : public FakeObject<oxa::IServiceLocator>
{
public:
    FakeLocator() = default;
    ~FakeLocator();

    oxa::result_t GetService(oxa::iid_t iid, oxa::clsid_t classId, void** out) noexcept override;

    // Serves `service` as its interface I, taking a reference until the locator goes.
    template <class I>
    void Add(I* service, oxa::clsid_t classId = 0)
    {
        Add(I::Iid, classId, service, service);
    }
    // Answers `code` for `iid` from now on, whatever is registered.
    void Fail(oxa::iid_t iid, oxa::result_t code);

    // The interface IDs asked for, in order.
    std::vector<oxa::iid_t> Requests() const;

private:
    struct Entry
    {
        oxa::iid_t iid;
        oxa::clsid_t classId;
        oxa::IObject* object;
        void* pointer;
    };

    void Add(oxa::iid_t iid, oxa::clsid_t classId, oxa::IObject* object, void* pointer);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::map<oxa::iid_t, oxa::result_t> m_failures;
    std::vector<oxa::iid_t> m_requests;
};

// A locator that serves an allocator and a tracer.
struct FakeHost
{
    FakeAllocator allocator;
    FakeTracer tracer;
    FakeLocator locator;

    FakeHost()
    {
        locator.Add<oxa::IAllocator>(&allocator);
        locator.Add<oxa::ITracer>(&tracer);
    }
};

} // namespace wz::testing
