/*
 * Implements the in-memory host services that tests hand to the runtime. Each fake guards its
 * state with its own mutex and records what was asked of it, so a test can compare counts and
 * lists after the calls. The allocator tracks blocks by address, and the tracer moves a record
 * from its open map to its committed list, with GetRecord before Commit. The locator ties them
 * together by handing out registered services with a reference added.
 */
#include "tests/support/fake_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace wz::testing {

FakeAllocator::~FakeAllocator()
{
    for (void* block : m_live) {
        std::free(block);
    }
}

void* FakeAllocator::Alloc(std::uint32_t size) noexcept
{
    const std::lock_guard lock(m_mutex);
    // Refused requests count too. The count is raised before the comparison, so the initial
    // m_failingRequest of 0 refuses nothing.
    if (++m_requests == m_failingRequest) {
        return nullptr;
    }
    // malloc(0) may return null, which a caller would take for a refusal, so an empty request gets
    // one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        m_live.insert(block);
    }
    return block;
}

void FakeAllocator::Free(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    // An unknown or already freed block is only counted; passing it to std::free would corrupt the
    // heap and end the test run.
    if (m_live.erase(block) == 0) {
        ++m_foreignFrees;
        return;
    }
    std::free(block);
}

void FakeAllocator::FailRequest(std::uint32_t n)
{
    const std::lock_guard lock(m_mutex);
    // After 3 requests, n = 1 stores 4, and the next Alloc raises the count to 4 and answers null.
    // Later requests succeed again.
    m_failingRequest = m_requests + n;
}

std::size_t FakeAllocator::LiveBlocks() const
{
    const std::lock_guard lock(m_mutex);
    return m_live.size();
}

std::uint32_t FakeAllocator::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::uint32_t FakeAllocator::ForeignFrees() const
{
    const std::lock_guard lock(m_mutex);
    return m_foreignFrees;
}

FakeTracer::~FakeTracer() = default;

oxa::result_t FakeTracer::GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept
{
    if (buffer == nullptr) {
        return oxa::result::InvalidArgument;
    }
    const std::lock_guard lock(m_mutex);
    try {
        // For growth, *buffer is input as well: it names the open record. The highest level is not
        // checked here.
        if (level == oxa::trace_level::Grow) {
            m_growthRequests.push_back(size);
            const auto found = m_open.find(*buffer);
            if (found == m_open.end()) {
                ++m_faults;
                return oxa::result::InvalidArgument;
            }
            // A refused growth leaves the old record open and *buffer unchanged, so the caller can
            // still commit it.
            if (m_refuseGrowth) {
                return oxa::result::OutOfMemory;
            }
            OpenRecord grown{found->second.level, size, std::make_unique<char[]>(size)};
            // Growing 16 bytes to 64 copies 16; the rest stays zero from make_unique.
            std::memcpy(grown.block.get(), found->second.block.get(), std::min(size, found->second.size));
            m_open.erase(found);
            // Read before the move empties grown.block; the heap address itself stays the same, so
            // it serves as the key.
            char* moved = grown.block.get();
            m_open.emplace(moved, std::move(grown));
            *buffer = moved;
            return oxa::result::Ok;
        }
        ++m_recordRequests;
        if (level > m_highestLevel) {
            return oxa::result::False;
        }
        OpenRecord record{level, size, std::make_unique<char[]>(size)};
        char* block = record.block.get();
        m_open.emplace(block, std::move(record));
        *buffer = block;
        return oxa::result::Ok;
    } catch (const std::bad_alloc&) {
        return oxa::result::OutOfMemory;
    }
}

oxa::result_t FakeTracer::Commit(char* buffer, std::uint32_t length) noexcept
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_open.find(buffer);
    // A length equal to the size is accepted. An overlong commit leaves the record open.
    if (found == m_open.end() || length > found->second.size) {
        ++m_faults;
        return oxa::result::InvalidArgument;
    }
    try {
        m_records.push_back({found->second.level, std::string(buffer, length)});
    } catch (const std::bad_alloc&) {
        m_open.erase(found);
        return oxa::result::OutOfMemory;
    }
    m_open.erase(found);
    return oxa::result::Ok;
}

void FakeTracer::TraceUpTo(std::uint32_t level)
{
    const std::lock_guard lock(m_mutex);
    m_highestLevel = level;
}

void FakeTracer::RefuseGrowth(bool refuse)
{
    const std::lock_guard lock(m_mutex);
    m_refuseGrowth = refuse;
}

std::vector<TraceRecord> FakeTracer::Records() const
{
    const std::lock_guard lock(m_mutex);
    return m_records;
}

std::size_t FakeTracer::OpenRecords() const
{
    const std::lock_guard lock(m_mutex);
    return m_open.size();
}

std::uint32_t FakeTracer::RecordRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_recordRequests;
}

std::vector<std::uint32_t> FakeTracer::GrowthRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_growthRequests;
}

std::uint32_t FakeTracer::Faults() const
{
    const std::lock_guard lock(m_mutex);
    return m_faults;
}

FakeLocator::~FakeLocator()
{
    for (const auto& entry : m_entries) {
        entry.object->Release();
    }
}

oxa::result_t FakeLocator::GetService(oxa::iid_t iid, oxa::clsid_t classId, void** out) noexcept
{
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *out = nullptr;
    const std::lock_guard lock(m_mutex);
    try {
        // Noted before any lookup, so failed and missing requests are listed too.
        m_requests.push_back(iid);
    } catch (const std::bad_alloc&) {
        return oxa::result::OutOfMemory;
    }
    if (const auto failure = m_failures.find(iid); failure != m_failures.end()) {
        return failure->second;
    }
    // The first match in registration order wins; class ID 0 accepts any class.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.iid == iid && (classId == 0 || entry.classId == classId);
    });
    if (found == m_entries.end()) {
        return oxa::result::NotFound;
    }
    // This reference belongs to the caller, who must release it.
    found->object->AddRef();
    *out = found->pointer;
    return oxa::result::Ok;
}

void FakeLocator::Fail(oxa::iid_t iid, oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failures[iid] = code;
}

std::vector<oxa::iid_t> FakeLocator::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeLocator::Add(oxa::iid_t iid, oxa::clsid_t classId, oxa::IObject* object, void* pointer)
{
    const std::lock_guard lock(m_mutex);
    m_entries.push_back({iid, classId, object, pointer});
    // Taken only once the entry is stored, so each entry matches one Release in the destructor.
    object->AddRef();
}

} // namespace wz::testing
