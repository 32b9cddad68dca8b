// A host allocator service for the container tests: it counts the blocks it has handed out and not
// had back and the references held to it, refuses requests when told to, and scribbles over a
// block as it takes it back, so that reading freed memory shows in any build.
#pragma once

#include "oxa/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace oxa::test {

class CountingAllocator final : public IAllocator
{
public:
    static constexpr unsigned char FreedByte = 0xDD;

    CountingAllocator() = default;
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;
    // Whatever is left over is a fault of the code under test.
    ~CountingAllocator()
    {
        EXPECT_EQ(m_blocks.size(), 0U) << "blocks leaked";
        EXPECT_EQ(m_references, 0U) << "references leaked";
        for (const auto& [block, size] : m_blocks) {
            std::free(block);
        }
    }

    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        return --m_references;
    }
    result_t QueryInterface(iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return result::NoInterface;
    }

    void* Alloc(std::uint32_t size) noexcept override
    {
        ++m_requests;
        if (m_refuseFrom != 0 && m_requests >= m_refuseFrom) {
            return nullptr;
        }
        void* block = std::malloc(size == 0 ? 1 : size);
        if (block != nullptr) {
            m_blocks.emplace(block, size);
        }
        return block;
    }
    void Reserved4() noexcept override
    {}
    void Free(void* block) noexcept override
    {
        if (block == nullptr) {
            return;
        }
        const auto found = m_blocks.find(block);
        if (found == m_blocks.end()) {
            ADD_FAILURE() << "a block that this allocator did not hand out came back";
            return;
        }
        std::memset(block, FreedByte, found->second);
        std::free(block);
        m_blocks.erase(found);
    }

    std::size_t LiveBlocks() const
    {
        return m_blocks.size();
    }
    std::uint32_t References() const
    {
        return m_references;
    }
    std::uint32_t Requests() const
    {
        return m_requests;
    }
    // Refuses the `nth` request from now (1 is the next one) and every one after it.
    void RefuseFrom(std::uint32_t nth)
    {
        m_refuseFrom = m_requests + nth;
    }
    void Allow()
    {
        m_refuseFrom = 0;
    }

private:
    std::map<void*, std::uint32_t> m_blocks;
    std::uint32_t m_references = 0;
    std::uint32_t m_requests = 0;
    std::uint32_t m_refuseFrom = 0;
};

} // namespace oxa::test
