// The host's allocator service: blocks from the process heap, counted while they are live, so
// that a leak shows; it can be told to refuse one request, as a host out of memory does. Blocks
// still live when the allocator goes are given back. Any thread may call it.
#pragma once

#include "host/host_object.h"
#include "oxa/allocator.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace wz::host {

class CountingAllocator final : public HostObject<oxa::IAllocator>
{
public:
    CountingAllocator() = default;
    ~CountingAllocator();

    void* Alloc(std::uint32_t size) noexcept override;
    void Reserved4() noexcept override
    {}
    void Free(void* block) noexcept override;

    // The `n`th request from now on (1: the next one) answers null; 0 fails none.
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

} // namespace wz::host
