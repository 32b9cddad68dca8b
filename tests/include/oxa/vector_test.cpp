#include "counting_allocator.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using oxa::bytes_t;
using oxa::string8_t;
using oxa::test::CountingAllocator;
using oxa::types::vector_t;

using Numbers = vector_t<std::uint32_t>;

template <class T>
std::vector<T> Elements(const vector_t<T>& vector)
{
    return {vector.begin(), vector.end()};
}

// A full vector of `size` elements 0, 1, 2, ...
Numbers FullOf(std::uint32_t size, const oxa::Allocator<std::uint32_t>& allocator = {})
{
    Numbers numbers(allocator, size);
    numbers.append(std::views::iota(0U, size).begin(), std::views::iota(0U, size).end());
    return numbers;
}

class VectorTest : public ::testing::Test
{
protected:
    CountingAllocator m_host;
};

TEST_F(VectorTest, AnEmptyByteVectorHoldsNoBlockUntilItIsResized)
{
    bytes_t bytes(oxa::Allocator<unsigned char>(&m_host), 0);
    EXPECT_EQ(bytes.data(), nullptr);
    EXPECT_EQ(bytes.capacity(), 0U);
    EXPECT_EQ(m_host.Requests(), 0U);

    bytes.resize(4);

    EXPECT_EQ(Elements(bytes), (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(bytes.capacity(), 4U);
    EXPECT_EQ(m_host.LiveBlocks(), 1U);

    bytes.resize(1);
    EXPECT_EQ(bytes.size(), 1U);
    EXPECT_EQ(bytes.capacity(), 4U);
}

TEST_F(VectorTest, AppendingGrowsToTheLargerOfTwiceTheSizeAndTheSizeNeeded)
{
    struct Case
    {
        std::uint32_t size;
        std::uint32_t reserved;
        std::uint32_t appended;
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {10, 10, 3, 20}, {10, 10, 15, 25}, {0, 0, 1, 1}, {1, 1, 1, 2}, {3, 3, 1, 6}, {4, 4, 0, 4}, {4, 10, 8, 12},
    };
    for (const auto& [size, reserved, appended, capacity] : cases) {
        Numbers numbers = FullOf(size, oxa::Allocator<std::uint32_t>(&m_host));
        numbers.reserve(reserved);

        numbers.append(appended, 7U);

        EXPECT_EQ(numbers.capacity(), capacity) << size << " + " << appended;
        ASSERT_EQ(numbers.size(), size + appended);
        for (std::uint32_t index = 0; index < size; ++index) {
            EXPECT_EQ(numbers[index], index);
        }
        for (std::uint32_t index = size; index < size + appended; ++index) {
            EXPECT_EQ(numbers[index], 7U);
        }
        EXPECT_EQ(m_host.LiveBlocks(), capacity == 0 ? 0U : 1U);
    }
}

TEST_F(VectorTest, ReserveAndTheSizedConstructorTakeExactlyTheCount)
{
    Numbers numbers(oxa::Allocator<std::uint32_t>(&m_host), 3);
    EXPECT_EQ(numbers.capacity(), 3U);
    EXPECT_TRUE(numbers.empty());
    numbers.push_back(1);
    numbers.reserve(2);
    EXPECT_EQ(numbers.capacity(), 3U);
    numbers.reserve(11);
    EXPECT_EQ(numbers.capacity(), 11U);
    EXPECT_EQ(Elements(numbers), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(m_host.LiveBlocks(), 1U);
}

// The largest count is 0xFFFFFFFF / sizeof(T): one element more fails at once, the largest itself
// reaches the allocator.
template <class T>
void ExpectAppendLimit(CountingAllocator& host)
{
    vector_t<T> vector(oxa::Allocator<T>(&host), 2);
    vector.append(2, T{});
    const T* block = vector.data();
    const std::uint32_t room = vector_t<T>::max_size() - 2;

    try {
        vector.append(room + 1, T{});
        ADD_FAILURE() << "no exception for " << sizeof(T) << "-byte elements";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "vector::append");
    }
    const auto tooMany = std::views::iota(0U, room + 1) | std::views::transform([](std::uint32_t) { return T{}; });
    EXPECT_THROW(vector.append(tooMany.begin(), tooMany.end()), std::length_error);
    host.RefuseFrom(1);
    EXPECT_THROW(vector.append(room, T{}), std::bad_alloc);
    host.Allow();

    EXPECT_EQ(vector.size(), 2U);
    EXPECT_EQ(vector.capacity(), 2U);
    EXPECT_EQ(vector.data(), block);
}

TEST_F(VectorTest, AppendingPastTheLargestCountThrowsAndChangesNothing)
{
    EXPECT_EQ(bytes_t::max_size(), 0xFFFFFFFFU);
    EXPECT_EQ(Numbers::max_size(), 0x3FFFFFFFU);
    EXPECT_EQ((vector_t<std::pair<std::uint32_t, std::uint32_t>>::max_size()), 0x1FFFFFFFU);
    ExpectAppendLimit<unsigned char>(m_host);
    ExpectAppendLimit<std::uint32_t>(m_host);
    ExpectAppendLimit<std::pair<std::uint32_t, std::uint32_t>>(m_host);
}

TEST_F(VectorTest, CountsPastTheLargestThrowWithTheirOperationsText)
{
    const oxa::Allocator<std::uint32_t> allocator(&m_host);
    Numbers numbers(allocator, 1);
    try {
        numbers.reserve(0x40000000U);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "vector::reserve");
    }
    try {
        const Numbers tooLarge(allocator, 0x40000000U);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "construct");
    }
    EXPECT_EQ(numbers.capacity(), 1U);
    EXPECT_EQ(m_host.Requests(), 1U);
}

TEST_F(VectorTest, RefusedGrowthChangesNothing)
{
    Numbers numbers = FullOf(4, oxa::Allocator<std::uint32_t>(&m_host));
    const std::uint32_t* block = numbers.data();
    m_host.RefuseFrom(1);

    EXPECT_THROW(numbers.push_back(9), std::bad_alloc);
    EXPECT_THROW(numbers.reserve(10), std::bad_alloc);
    EXPECT_THROW(numbers.resize(5), std::bad_alloc);
    EXPECT_THROW(Numbers{numbers}, std::bad_alloc);

    m_host.Allow();
    EXPECT_EQ(Elements(numbers), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(numbers.data(), block);
}

// An element whose copies can be made to fail, and that counts the live ones.
struct Fragile
{
    struct Budget
    {
        int copiesLeft = 1000;
        int live = 0;
    };

    Fragile(Budget& counts, int initial) : budget(&counts), value(initial)
    {
        ++counts.live;
    }
    Fragile(const Fragile& other) : budget(other.budget), value(other.value)
    {
        if (budget->copiesLeft-- == 0) {
            throw std::runtime_error("copy refused");
        }
        ++budget->live;
    }
    Fragile(Fragile&& other) noexcept : budget(other.budget), value(other.value)
    {
        ++budget->live;
    }
    Fragile& operator=(const Fragile&) = default;
    Fragile& operator=(Fragile&&) noexcept = default;
    ~Fragile()
    {
        --budget->live;
    }

    Budget* budget;
    int value;
};

TEST_F(VectorTest, AThrowingElementConstructorLeavesTheVectorUnchanged)
{
    struct Case
    {
        const char* name;
        std::uint32_t spare;
        std::uint32_t count;
        int copiesLeft;
    };
    const Case cases[] = {
        {"growing, second copy fails", 0, 3, 1},
        {"growing, first copy fails", 0, 1, 0},
        {"in place, third copy fails", 5, 4, 2},
    };
    for (const auto& [name, spare, count, copiesLeft] : cases) {
        Fragile::Budget budget;
        {
            vector_t<Fragile> vector(oxa::Allocator<Fragile>(&m_host), 2 + spare);
            const Fragile value(budget, 9);
            vector.push_back(Fragile(budget, 1));
            vector.push_back(Fragile(budget, 2));
            const Fragile* block = vector.data();
            const int live = budget.live;
            budget.copiesLeft = copiesLeft;

            EXPECT_THROW(vector.append(count, value), std::runtime_error) << name;
            budget.copiesLeft = 0;
            EXPECT_THROW(vector.push_back(value), std::runtime_error) << name;

            EXPECT_EQ(budget.live, live) << name << ": every element made was destroyed";
            EXPECT_EQ(vector.size(), 2U) << name;
            EXPECT_EQ(vector.capacity(), 2 + spare) << name;
            EXPECT_EQ(vector.data(), block) << name;
            EXPECT_EQ(vector[0].value, 1) << name;
            EXPECT_EQ(vector[1].value, 2) << name;
            EXPECT_EQ(m_host.LiveBlocks(), 1U) << name << ": the new block was freed";
        }
        EXPECT_EQ(budget.live, 0) << name;
    }
}

TEST_F(VectorTest, AppendingItsOwnElementsWhenFullIsSafe)
{
    CountingAllocator texts;
    const oxa::Allocator<char> textAllocator(&texts);
    vector_t<string8_t> strings(oxa::Allocator<string8_t>(&m_host), 2);
    strings.push_back(string8_t("the first string, on the heap", textAllocator));
    strings.push_back(string8_t("second", textAllocator));
    ASSERT_EQ(strings.size(), strings.capacity());

    strings.push_back(strings[0]);
    ASSERT_EQ(strings.size(), 3U);
    EXPECT_EQ(strings[2].view(), "the first string, on the heap");

    strings.append(strings.begin(), strings.end());
    ASSERT_EQ(strings.size(), 6U);
    EXPECT_EQ(strings[4].view(), "second");
    EXPECT_EQ(strings[5].view(), "the first string, on the heap");

    strings.append(2, strings[1]);
    EXPECT_EQ(strings[7].view(), "second");
}

TEST_F(VectorTest, ElementsWithOwnedMembersMoveWhenTheVectorGrows)
{
    CountingAllocator texts;
    vector_t<string8_t> strings;
    strings.push_back(string8_t("a text that needs a heap buffer", oxa::Allocator<char>(&texts)));
    const char* buffer = strings[0].data();
    const auto requests = texts.Requests();

    strings.reserve(5);
    strings.append(10, string8_t("x"));

    EXPECT_EQ(strings[0].data(), buffer) << "moved, not copied";
    EXPECT_EQ(texts.Requests(), requests);
    EXPECT_EQ(strings[0].view(), "a text that needs a heap buffer");
}

TEST_F(VectorTest, InterfaceElementsHoldOneReferenceEach)
{
    CountingAllocator object;
    {
        vector_t<oxa::objptr_t<oxa::IAllocator>> pointers;
        pointers.append(3, oxa::objptr_t<oxa::IAllocator>(&object));
        EXPECT_EQ(object.References(), 3U);
        pointers.reserve(20);
        EXPECT_EQ(object.References(), 3U) << "relocation moves";

        const auto copy = pointers;
        EXPECT_EQ(object.References(), 6U);
        pointers.erase(pointers.begin());
        EXPECT_EQ(object.References(), 5U);
        pointers.clear();
        EXPECT_EQ(object.References(), 3U);
    }
    EXPECT_EQ(object.References(), 0U);
}

TEST_F(VectorTest, EraseMovesTheTailDown)
{
    struct Case
    {
        std::uint32_t first;
        std::uint32_t last;
        std::vector<std::uint32_t> rest;
    };
    const Case cases[] = {
        {1, 3, {0, 3, 4}}, {3, 5, {0, 1, 2}}, {2, 2, {0, 1, 2, 3, 4}}, {0, 5, {}}, {0, 1, {1, 2, 3, 4}},
    };
    for (const auto& [first, last, rest] : cases) {
        Numbers numbers = FullOf(5);
        const auto next = numbers.erase(numbers.begin() + first, numbers.begin() + last);
        EXPECT_EQ(Elements(numbers), rest) << first << ".." << last;
        EXPECT_EQ(next, numbers.begin() + first);
        EXPECT_EQ(numbers.capacity(), 5U);
    }

    Fragile::Budget budget;
    vector_t<Fragile> elements;
    for (int value = 0; value < 4; ++value) {
        elements.push_back(Fragile(budget, value));
    }
    elements.erase(elements.begin() + 1, elements.begin() + 3);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_EQ(elements[1].value, 3);
    EXPECT_EQ(budget.live, 2) << "the vacated elements are destroyed";
    elements.clear();
    EXPECT_EQ(budget.live, 0);
}

TEST_F(VectorTest, CopiesShareTheSourceAllocatorAndMovesEmptyTheSource)
{
    CountingAllocator other;
    Numbers source = FullOf(3, oxa::Allocator<std::uint32_t>(&m_host));
    source.reserve(10);

    Numbers copy(source);
    EXPECT_EQ(copy.capacity(), 3U);
    EXPECT_EQ(copy.get_allocator().Service(), &m_host);
    EXPECT_TRUE(copy == source);

    Numbers target = FullOf(8, oxa::Allocator<std::uint32_t>(&other));
    target = source;
    EXPECT_EQ(target.get_allocator().Service(), &m_host);
    EXPECT_EQ(other.LiveBlocks(), 0U);
    EXPECT_EQ(Elements(target), (std::vector<std::uint32_t>{0, 1, 2}));

    const std::uint32_t* block = source.data();
    Numbers moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    // NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move): what a move leaves.
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.capacity(), 0U);
    source.push_back(5);
    EXPECT_EQ(Elements(source), (std::vector<std::uint32_t>{5}));
    // NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)

    target = std::move(moved);
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(m_host.LiveBlocks(), 3U);
}

TEST_F(VectorTest, SwapAndAdoptExchangeBlocksWithTheirAllocators)
{
    CountingAllocator other;
    Numbers left = FullOf(2, oxa::Allocator<std::uint32_t>(&m_host));
    Numbers right = FullOf(3, oxa::Allocator<std::uint32_t>(&other));
    left.swap(right);
    EXPECT_EQ(Elements(left), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(left.get_allocator().Service(), &other);
    EXPECT_EQ(right.get_allocator().Service(), &m_host);

    oxa::Allocator<std::uint32_t> prepared(&m_host);
    auto* block = prepared.allocate(4);
    block[0] = 42;
    left.assign_storage(block, block + 1, block + 4, prepared);
    EXPECT_EQ(other.LiveBlocks(), 0U) << "the old block went back to its own allocator";
    EXPECT_EQ(other.References(), 0U);
    EXPECT_EQ(Elements(left), (std::vector<std::uint32_t>{42}));
    EXPECT_EQ(left.capacity(), 4U);
    EXPECT_EQ(left.get_allocator().Service(), &m_host);
}

} // namespace
