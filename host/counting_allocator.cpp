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
    // Heap blocks are aligned to 16 bytes: the bits above the alignment tell neighbours apart.
    const auto address = std::bit_cast<std::uintptr_t>(block);
    return m_shards[(address >> 4U) % ShardCount];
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
