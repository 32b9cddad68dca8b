#include "counting_allocator.h"
#include "oxa/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

using oxa::test::CountingAllocator;

TEST(AllocatorValue, HoldsOneReferencePerValue)
{
    CountingAllocator host;
    {
        const oxa::Allocator<char> first(&host);
        oxa::Allocator<char> second(first);
        const oxa::Allocator<char16_t> rebound(first);
        EXPECT_EQ(host.References(), 3U);

        oxa::Allocator<char> moved(std::move(second));
        EXPECT_EQ(host.References(), 3U);
        moved = first;
        EXPECT_EQ(host.References(), 3U);
        const oxa::Allocator<char>& self = moved;
        moved = self;
        EXPECT_EQ(host.References(), 3U);
        moved = oxa::Allocator<char>();
        EXPECT_EQ(host.References(), 2U);

        EXPECT_TRUE(first == oxa::Allocator<char>(&host));
        EXPECT_FALSE(first == oxa::Allocator<char>());
        EXPECT_TRUE(oxa::Allocator<char>() == oxa::Allocator<char>());
    }
    EXPECT_EQ(host.References(), 0U);
}

TEST(AllocatorValue, TakesMemoryFromTheServiceOrTheProcessHeap)
{
    CountingAllocator host;
    oxa::Allocator<std::uint32_t> hosted(&host);
    std::uint32_t* block = hosted.allocate(4);
    EXPECT_EQ(host.LiveBlocks(), 1U);
    hosted.deallocate(block, 4);
    EXPECT_EQ(host.LiveBlocks(), 0U);

    oxa::Allocator<std::uint32_t> heap;
    block = heap.allocate(4);
    EXPECT_NE(block, nullptr);
    heap.deallocate(block, 4);
    EXPECT_EQ(host.Requests(), 1U);

    oxa::FreeMemory(&host, nullptr);
    oxa::FreeMemory(nullptr, nullptr);
}

TEST(AllocatorValue, NoMemoryThrowsBadAlloc)
{
    CountingAllocator host;
    oxa::Allocator<std::uint32_t> hosted(&host);
    host.RefuseFrom(1);
    EXPECT_THROW((void)hosted.allocate(1), std::bad_alloc);
    EXPECT_THROW((void)oxa::AllocateMemory(&host, 8), std::bad_alloc);
    host.Allow();

    const auto requests = host.Requests();
    EXPECT_THROW((void)hosted.allocate(SIZE_MAX / 2), std::bad_alloc) << "a byte count that overflows";
    if constexpr (sizeof(std::size_t) > sizeof(std::uint32_t)) {
        EXPECT_THROW((void)oxa::AllocateMemory(&host, std::size_t{1} << 32U), std::bad_alloc)
            << "more than the service can be asked for";
    }
    EXPECT_EQ(host.Requests(), requests);
}

} // namespace
