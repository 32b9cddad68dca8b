#include "host/counting_allocator.h"

#include <cstdlib>
#include <new>

namespace wz::host {

CountingAllocator::~CountingAllocator()
{
    for (void* block : m_live) {
        std::free(block);
    }
}

void* CountingAllocator::Alloc(std::uint32_t size) noexcept
{
    const std::lock_guard lock(m_mutex);
    if (++m_requests == m_failingRequest) {
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        return nullptr;
    }
    try {
        m_live.insert(block);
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
    const std::lock_guard lock(m_mutex);
    if (m_live.erase(block) == 0) {
        ++m_foreignFrees;
        return;
    }
    std::free(block);
}

void CountingAllocator::FailRequest(std::uint32_t n)
{
    const std::lock_guard lock(m_mutex);
    m_failingRequest = m_requests + n;
}

std::size_t CountingAllocator::LiveBlocks() const
{
    const std::lock_guard lock(m_mutex);
    return m_live.size();
}

std::uint32_t CountingAllocator::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::uint32_t CountingAllocator::ForeignFrees() const
{
    const std::lock_guard lock(m_mutex);
    return m_foreignFrees;
}

} // namespace wz::host
