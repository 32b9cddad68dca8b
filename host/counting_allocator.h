// The host's allocator service: blocks from the process heap, counted while they are live, so
// that a leak shows; it can be told to refuse one request, as a host out of memory does. Blocks
// still live when the allocator goes are given back. Any thread may call it: the live blocks are
// kept in shards of their own lock each, so that host threads that allocate at once seldom wait
// for each other.
#pragma once

#include "host/host_object.h"
#include "oxa/allocator.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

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
    struct Shard
    {
        mutable std::mutex mutex;
        std::unordered_set<void*> live;
    };
    static constexpr std::size_t ShardCount = 64;

    Shard& ShardOf(void* block) noexcept;

    std::array<Shard, ShardCount> m_shards;
    std::atomic<std::uint32_t> m_requests{0};
    // The number of the request that fails; 0 when none is to.
    std::atomic<std::uint32_t> m_failingRequest{0};
    std::atomic<std::uint32_t> m_foreignFrees{0};
};

} // namespace wz::host
