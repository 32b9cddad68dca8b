// cDrList: growth, copies and destruction of elements in place on the host's heap.
#include "drovan/list.h"
#include "drovan/object_ptr.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "test_structures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wz::tests {
namespace {

using ::drovan::cDrList;
namespace error = ::drovan::error;

using Users = cDrList<::drovan::OwnedTypedObject<HostUserTypeId>>;
using DrovanListTest = DrovanTest;

void Fill(cDrList<cTestItem>& items, std::initializer_list<const char16_t*> texts)
{
    for (const char16_t* text : texts) {
        cTestItem* const item = items.Append();
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->value.AssignText(text), error::Ok);
    }
}

TEST_F(DrovanListTest, AFullListGrowsToTwiceItsCountAndTwo)
{
    cDrList<std::uint32_t> numbers;
    ASSERT_EQ(numbers.Reserve(3), error::Ok);
    EXPECT_EQ(numbers.allocatedBytes, 3 * sizeof(std::uint32_t));
    for (const std::uint32_t number : {1U, 2U, 3U}) {
        *numbers.Append() = number;
    }
    EXPECT_EQ(numbers.allocatedBytes, 3 * sizeof(std::uint32_t));

    *numbers.Append() = 4;
    EXPECT_EQ(numbers.allocatedBytes, 8 * sizeof(std::uint32_t));
    EXPECT_EQ(numbers.size(), 4U);
    EXPECT_EQ(numbers[0], 1U);
    EXPECT_EQ(numbers[3], 4U);
}

TEST_F(DrovanListTest, GrowthMovesStructuresAndAFailureKeepsThem)
{
    cDrList<cTestItem> items;
    Fill(items, {u"one", u"two"});
    const std::uint32_t allocated = items.allocatedBytes;

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(items.Append(), nullptr);
    EXPECT_EQ(items.allocatedBytes, allocated);
    ASSERT_EQ(items.size(), 2U);

    Fill(items, {u"three"});
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].value.View(), u"one");
    EXPECT_EQ(items[1].value.View(), u"two");
    EXPECT_EQ(items[0].header, 1U);
}

TEST_F(DrovanListTest, AppendEachAddsAllAfterTheLastOrNone)
{
    cDrList<std::uint32_t> numbers;
    *numbers.Append() = 1;
    const std::uint32_t more[] = {2, 3, 4};
    const auto copy = [](std::uint32_t& element, std::uint32_t value) { element = value; };

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(numbers.AppendEach(more, copy), error::OutOfMemory);
    ASSERT_EQ(numbers.size(), 1U) << "a list that cannot hold them all takes none";

    ASSERT_EQ(numbers.AppendEach(more, copy), error::Ok);
    EXPECT_EQ(std::vector<std::uint32_t>(numbers.begin(), numbers.end()), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(numbers.allocatedBytes, 4 * sizeof(std::uint32_t)) << "room for exactly all of them";
}

TEST_F(DrovanListTest, AssignDestroysTheSurplusAndKeepsTheAllocation)
{
    cDrList<cTestItem> target;
    Fill(target, {u"a", u"b", u"c", u"d", u"e"});
    cDrList<cTestItem> source;
    Fill(source, {u"first", u"second"});
    const cTestItem* const data = target.data;
    const std::uint32_t allocated = target.allocatedBytes;
    const std::size_t blocks = m_drovan.LiveBlocks();

    ASSERT_EQ(target.Assign(source), error::Ok);
    ASSERT_EQ(target.size(), 2U);
    EXPECT_EQ(target[0].value.View(), u"first");
    EXPECT_EQ(target[1].value.View(), u"second");
    EXPECT_EQ(target.data, data);
    EXPECT_EQ(target.allocatedBytes, allocated);
    EXPECT_EQ(m_drovan.LiveBlocks(), blocks - 3) << "the texts of the last three are freed";
}

TEST_F(DrovanListTest, AListThatCannotGrowKeepsItsElements)
{
    cDrList<cTestItem> target;
    Fill(target, {u"kept"});
    cDrList<cTestItem> source;
    Fill(source, {u"x", u"y", u"z"});

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(target.Assign(source), error::OutOfMemory);
    ASSERT_EQ(target.size(), 1U);
    EXPECT_EQ(target[0].value.View(), u"kept");

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(FailureOf([&] { static_cast<void>(cDrList<cTestItem>(source)); }).code, oxa::result::OutOfMemory);
}

TEST_F(DrovanListTest, AListOfObjectsTakesOnlyTheUserFamily)
{
    Users source;
    source.Append();
    source.Append()->object = CreateHostObject(HostPlainTypeId);
    source.Append()->object = CreateHostObject(HostUserTypeId);

    Users target;
    target.Append()->object = CreateHostObject(HostUserTypeId);
    target.Append()->object = CreateHostObject(HostUserTypeId);
    ::drovan::cSerializable* const kept = target[1].object;

    ASSERT_EQ(target.Assign(source), error::Ok);
    ASSERT_EQ(target.size(), 3U);
    EXPECT_EQ(Held(target[0]), nullptr) << "a null element frees the object in its place";
    EXPECT_EQ(Held(target[1]), kept) << "an element of another family leaves its place alone";
    ASSERT_NE(Held(target[2]), nullptr);
    EXPECT_NE(Held(target[2]), Held(source[2]));
    EXPECT_EQ(Held(target[2])->GetTypeId(), HostUserTypeId);

    const Users copy(source);
    EXPECT_EQ(Held(copy[1]), nullptr) << "an element of another family in a new place stays null";
}

} // namespace
} // namespace wz::tests
