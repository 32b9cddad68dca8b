#include "host/core_services.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>

namespace {

using wz::host::CountingAllocator;
using wz::testing::records::Inner;
using wz::testing::records::Sample;

class RecordHolder : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(m_first.LiveBlocks(), 0U);
        EXPECT_EQ(m_second.LiveBlocks(), 0U);
        EXPECT_EQ(m_first.ForeignFrees() + m_second.ForeignFrees(), 0U);
        EXPECT_EQ(m_first.References(), 0) << "every holder released its allocator";
        EXPECT_EQ(m_second.References(), 0);
    }

    static Sample Record(std::uint32_t number)
    {
        Sample sample;
        sample.number = number;
        sample.text = "a text that does not fit inline";
        return sample;
    }

    const oxa::SerObjDescriptor* m_descriptor = oxa::ser::DescriptorOf<Sample>();
    CountingAllocator m_first;
    CountingAllocator m_second;
};

TEST_F(RecordHolder, CopyFromOwnsACopyInMemoryOfTheAllocator)
{
    const Sample source = Record(1);
    oxa::SerObjHolder holder;
    holder.CopyFrom(&source, m_descriptor, &m_first);

    ASSERT_NE(holder.Object(), nullptr);
    EXPECT_NE(holder.Object(), &source);
    EXPECT_EQ(*static_cast<const Sample*>(holder.Object()), source);
    EXPECT_EQ(holder.Descriptor(), m_descriptor);
    EXPECT_EQ(holder.AllocatorService(), &m_first);
    EXPECT_EQ(m_first.LiveBlocks(), 1U);
    EXPECT_EQ(m_first.References(), 1);
}

TEST_F(RecordHolder, CopyFromReplacesTheRecordAndTheAllocator)
{
    const Sample first = Record(1);
    const Sample second = Record(2);
    oxa::SerObjHolder holder;
    holder.CopyFrom(&first, m_descriptor, &m_first);
    holder.CopyFrom(&second, m_descriptor, &m_second);

    EXPECT_EQ(static_cast<const Sample*>(holder.Object())->number, 2U);
    EXPECT_EQ(m_first.LiveBlocks(), 0U) << "the old record went back to its own allocator";
    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_second.LiveBlocks(), 1U);
}

TEST_F(RecordHolder, AFailedCopyThrowsBadAllocAndKeepsTheOldRecord)
{
    const Sample first = Record(1);
    const Sample second = Record(2);
    oxa::SerObjHolder holder;
    holder.CopyFrom(&first, m_descriptor, &m_first);
    void* kept = holder.Object();

    m_second.FailRequest(1);
    EXPECT_THROW(holder.CopyFrom(&second, m_descriptor, &m_second), std::bad_alloc);

    EXPECT_EQ(holder.Object(), kept);
    EXPECT_EQ(static_cast<const Sample*>(holder.Object())->number, 1U);
    EXPECT_EQ(holder.AllocatorService(), &m_first);
}

TEST_F(RecordHolder, AssignCopiesWithTheOverrideOrTheSourcesAllocator)
{
    const Sample record = Record(3);
    oxa::SerObjHolder source;
    source.CopyFrom(&record, m_descriptor, &m_first);

    oxa::SerObjHolder same;
    same.Assign(source);
    EXPECT_EQ(same.AllocatorService(), &m_first);
    EXPECT_NE(same.Object(), source.Object());

    oxa::SerObjHolder overridden;
    overridden.Assign(source, &m_second);
    EXPECT_EQ(overridden.AllocatorService(), &m_second);
    EXPECT_EQ(*static_cast<const Sample*>(overridden.Object()), record);

    oxa::SerObjHolder fromView;
    fromView.Assign(oxa::ser::ViewOf(record, &m_second));
    EXPECT_EQ(fromView.AllocatorService(), &m_second);
    EXPECT_EQ(*static_cast<const Sample*>(fromView.Object()), record);
    EXPECT_EQ(m_first.LiveBlocks(), 2U);
    EXPECT_EQ(m_second.LiveBlocks(), 2U);
}

TEST_F(RecordHolder, AssignFromAnEmptyHolderFreesAndKeepsDescriptorAndAllocator)
{
    const Sample record = Record(4);
    oxa::SerObjHolder target;
    target.CopyFrom(&record, m_descriptor, &m_first);

    target.Assign(oxa::SerObjHolder());

    EXPECT_EQ(target.Object(), nullptr);
    EXPECT_EQ(m_first.LiveBlocks(), 0U);
    EXPECT_EQ(target.Descriptor(), m_descriptor);
    EXPECT_EQ(target.AllocatorService(), &m_first);
}

TEST_F(RecordHolder, AssignFromItselfKeepsAnEqualRecord)
{
    const Sample record = Record(5);
    oxa::SerObjHolder holder;
    holder.CopyFrom(&record, m_descriptor, &m_first);
    holder.Assign(holder);
    EXPECT_EQ(*static_cast<const Sample*>(holder.Object()), record);
    EXPECT_EQ(m_first.LiveBlocks(), 1U);
}

TEST_F(RecordHolder, MovingHandsTheRecordOver)
{
    const Sample record = Record(6);
    oxa::SerObjHolder first;
    first.CopyFrom(&record, m_descriptor, &m_first);
    void* object = first.Object();

    oxa::SerObjHolder second(std::move(first));
    EXPECT_EQ(second.Object(), object);
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): a moved holder is empty.
    EXPECT_EQ(first.Object(), nullptr);

    oxa::SerObjHolder third;
    const Sample other = Record(7);
    third.CopyFrom(&other, m_descriptor, &m_second);
    third = std::move(second);
    EXPECT_EQ(third.Object(), object);
    EXPECT_EQ(third.AllocatorService(), &m_first);
    EXPECT_EQ(m_second.LiveBlocks(), 0U) << "the record it held before was freed";
    EXPECT_EQ(m_first.LiveBlocks(), 1U);
}

TEST_F(RecordHolder, ANullAllocatorUsesTheProcessHeap)
{
    const Inner record{9, oxa::string8_t("nine")};
    oxa::SerObjHolder holder;
    holder.CopyFrom(&record, oxa::ser::DescriptorOf<Inner>(), nullptr);
    EXPECT_EQ(*static_cast<const Inner*>(holder.Object()), record);
}

} // namespace
