#include "host/counting_allocator.h"

#include <bit>
#include <cstdlib>
#include <new>

namespace wz::host {

CountingAllocator::~CountingAllocator()
{
    for (const Shard& shard : m_shards) {
        for (void* block : shard.live) {
            std::free(block);
        }
    }
}

CountingAllocator::Shard& CountingAllocator::ShardOf(void* block) noexcept
{
    // Each thread's heap arena has the same layout, so threads that make the same requests get
    // blocks whose low address bits agree; a multiplicative hash lets the arena's high bits pick
    // the shard too, so that those threads do not meet at one lock.
    constexpr std::uint64_t Golden = 0x9E3779B97F4A7C15U;
    static_assert(std::has_single_bit(ShardCount));
    constexpr int ShardBits = std::countr_zero(ShardCount);
    const auto address = static_cast<std::uint64_t>(std::bit_cast<std::uintptr_t>(block));
    return m_shards[static_cast<std::size_t>((address * Golden) >> (64 - ShardBits))];
}

void* CountingAllocator::Alloc(std::uint32_t size) noexcept
{
    const std::uint32_t request = m_requests.fetch_add(1, std::memory_order_relaxed) + 1;
    if (const std::uint32_t failing = m_failingRequest.load(std::memory_order_relaxed);
        failing != 0 && request == failing) {
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        return nullptr;
    }
    Shard& shard = ShardOf(block);
    try {
        const std::lock_guard lock(shard.mutex);
        shard.live.insert(block);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void CountingAllocator::Free(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    Shard& shard = ShardOf(block);
    {
        const std::lock_guard lock(shard.mutex);
        if (shard.live.erase(block) == 0) {
            m_foreignFrees.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    std::free(block);
}

void CountingAllocator::FailRequest(std::uint32_t n)
{
    m_failingRequest.store(n == 0 ? 0 : m_requests.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

std::size_t CountingAllocator::LiveBlocks() const
{
    std::size_t live = 0;
    for (const Shard& shard : m_shards) {
        const std::lock_guard lock(shard.mutex);
        live += shard.live.size();
    }
    return live;
}

std::uint32_t CountingAllocator::Requests() const
{
    return m_requests.load(std::memory_order_relaxed);
}

std::uint32_t CountingAllocator::ForeignFrees() const
{
    return m_foreignFrees.load(std::memory_order_relaxed);
}

} // namespace wz::host
