// Counts the program's allocations: wz_bench replaces the malloc family and the global operator
// new, and framework containers in a benchmark take their memory from a CountingAllocator.
#pragma once

#include "oxa/allocator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace wz::bench {

// Heap allocations counted so far: calls of malloc, calloc, realloc, the aligned allocations and,
// through them, any global operator new, made while counting was on.
std::uint64_t Allocations() noexcept;

// Bytes of the process heap in use now, as the C library counts them.
std::size_t HeapBytesInUse() noexcept;

// Turns counting on or off. Off, an allocation touches no shared counter, so that threads that
// allocate at once do not wait for each other's count; it is off at first.
void CountAllocations(bool on) noexcept;

// Heap allocations made by one run of `operation`, outside the timed loop, so that the benchmark
// library's own allocations do not count.
template <class Operation>
std::uint64_t AllocationsOf(Operation&& operation)
{
    CountAllocations(true);
    const auto before = Allocations();
    operation();
    const auto after = Allocations();
    CountAllocations(false);
    return after - before;
}

// The host's allocator service as a benchmark sees it: it counts the requests, and keeps the
// blocks given back to hand them out again for the same size. A benchmark that repeats one
// sequence of requests then measures its own work, not the process heap giving memory back to the
// system and faulting it in again. Not locked: one benchmark thread.
class CountingAllocator final : public oxa::IAllocator
{
public:
    CountingAllocator() = default;
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;
    ~CountingAllocator()
    {
        for (const auto& [size, block] : m_kept) {
            if (block != nullptr) {
                std::free(static_cast<char*>(block) - HeaderSize);
            }
        }
    }

    std::uint32_t AddRef() noexcept override
    {
        return 1;
    }
    std::uint32_t Release() noexcept override
    {
        return 1;
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    void* Alloc(std::uint32_t size) noexcept override
    {
        ++m_requests;
        for (auto& [keptSize, block] : m_kept) {
            if (block != nullptr && keptSize == size) {
                return std::exchange(block, nullptr);
            }
        }
        void* block = std::malloc(size + HeaderSize);
        if (block == nullptr) {
            return nullptr;
        }
        *static_cast<std::uint32_t*>(block) = size;
        return static_cast<char*>(block) + HeaderSize;
    }
    void Reserved4() noexcept override
    {}
    void Free(void* block) noexcept override
    {
        if (block == nullptr) {
            return;
        }
        void* start = static_cast<char*>(block) - HeaderSize;
        const auto size = *static_cast<std::uint32_t*>(start);
        for (auto& [keptSize, kept] : m_kept) {
            if (kept == nullptr) {
                keptSize = size;
                kept = block;
                return;
            }
        }
        std::free(start);
    }

    std::uint64_t Requests() const noexcept
    {
        return m_requests;
    }

private:
    // Each block starts with its size; the caller's part follows, aligned for any type.
    static constexpr std::size_t HeaderSize = alignof(std::max_align_t);
    static constexpr std::size_t KeptBlocks = 64;

    std::uint64_t m_requests = 0;
    std::array<std::pair<std::uint32_t, void*>, KeptBlocks> m_kept{};
};

} // namespace wz::bench
