/*
 * Checks how a variant value owns, lends, hands over and releases what it holds. Payloads that
 * need memory take it from the fixture's counting allocator, so a test can follow a record or text
 * by the number of live blocks. After the test body, when its local values are already destroyed,
 * TearDown requires that no block, foreign free or allocator reference remains.
 */
#include "host/core_services.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/variant.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>

namespace {

using oxa::detail::VariantResetGuard;
using oxa::detail::VariantValue;
using wz::host::CountingAllocator;
using wz::testing::records::Sample;
namespace tag = oxa::detail::variant_tag;

class StorageValue : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(m_allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_allocator.ForeignFrees(), 0U);
        EXPECT_EQ(m_allocator.References(), 0);
    }

    oxa::SerObjHolder OwnedRecord()
    {
        Sample sample;
        sample.text = oxa::string8_t("a text in a block of the allocator", oxa::Allocator<char>(&m_allocator));
        oxa::SerObjHolder holder;
        // The holder gets its own copy in blocks of m_allocator. The local sample and its text die
        // on return, so a caller counts two blocks, not three.
        holder.CopyFrom(&sample, oxa::ser::DescriptorOf<Sample>(), &m_allocator);
        return holder;
    }

    CountingAllocator m_allocator;
};

TEST_F(StorageValue, ClearOfARecordDestroysItThroughItsDescriptorAndFreesIt)
{
    VariantValue value = VariantValue::Record(OwnedRecord());
    EXPECT_EQ(value.Tag(), tag::Record);
    EXPECT_EQ(m_allocator.LiveBlocks(), 2U) << "the record and its text";

    value.Clear();

    EXPECT_EQ(value.Tag(), tag::Empty);
    EXPECT_EQ(m_allocator.LiveBlocks(), 0U);
    EXPECT_EQ(m_allocator.References(), 0);
}

TEST_F(StorageValue, ClearOfANumberLeavesNothingBehind)
{
    VariantValue value = VariantValue::Int32(-5);
    EXPECT_EQ(value.AsInt32(), -5);
    value.Clear();
    EXPECT_EQ(value.Tag(), tag::Empty);
    // A typed read checks the tag first: an empty value throws instead of giving a stale -5.
    EXPECT_THROW(value.AsInt32(), std::bad_cast);
}

TEST_F(StorageValue, OwnedPayloadsGoWithTheValue)
{
    wz::host::Tracer object;
    {
        const VariantValue reference = VariantValue::Object(oxa::objptr_t<oxa::IObject>(&object));
        const VariantValue text = VariantValue::String8(
            oxa::string8_t("an 8-bit text in a block of the allocator", oxa::Allocator<char>(&m_allocator)));
        const VariantValue wide = VariantValue::String16(
            oxa::string16_t(u"a 16-bit text in a block", oxa::Allocator<char16_t>(&m_allocator)));
        oxa::bytes_t bytes{oxa::Allocator<unsigned char>(&m_allocator), 4};
        bytes.resize(4);
        const VariantValue vector = VariantValue::Bytes(std::move(bytes));
        EXPECT_EQ(object.References(), 1);
        // One block each for the 8-bit text, the 16-bit text and the bytes; the object reference
        // only raises the tracer's count.
        EXPECT_EQ(m_allocator.LiveBlocks(), 3U);
    }
    EXPECT_EQ(object.References(), 0);
}

TEST_F(StorageValue, ByReferenceValuesReadTheirVariablesAndOwnNothing)
{
    std::int32_t number = 3;
    oxa::string16_t text(u"bias");
    {
        const VariantValue numberReference = VariantValue::Int32Reference(&number);
        const VariantValue textReference = VariantValue::String16Reference(&text);
        EXPECT_EQ(numberReference.Tag(), tag::Int32Reference);
        EXPECT_EQ(textReference.Tag(), tag::String16Reference);
        number = 4;
        text = u"changed";
        EXPECT_EQ(numberReference.AsInt32(), 4);
        // Comparing addresses shows that the value gives back the variable itself and not a copy
        // taken when the reference was made.
        EXPECT_EQ(&textReference.AsString16(), &text);
        EXPECT_THROW(numberReference.AsString16(), std::bad_cast);
    }
    EXPECT_EQ(text, u"changed");
}

TEST_F(StorageValue, MovingHandsThePayloadOverAndEmptiesTheSource)
{
    VariantValue first =
        VariantValue::String16(oxa::string16_t(u"moved along", oxa::Allocator<char16_t>(&m_allocator)));
    VariantValue second = std::move(first);
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): a moved value is empty.
    EXPECT_EQ(first.Tag(), tag::Empty);
    EXPECT_EQ(second.AsString16(), u"moved along");

    VariantValue third = VariantValue::Record(OwnedRecord());
    third = std::move(second);
    EXPECT_EQ(third.AsString16(), u"moved along");
    // Before the assignment three blocks lived: two for the record and one for the text. Assigning
    // must free the old payload, while the text's block changes hands without a copy left behind.
    EXPECT_EQ(m_allocator.LiveBlocks(), 1U) << "the record that third held is gone";
}

TEST_F(StorageValue, ResetGuardEmptiesTheValueUnlessDismissed)
{
    VariantValue kept = VariantValue::Int32(1);
    VariantValue emptied = VariantValue::Record(OwnedRecord());
    {
        VariantResetGuard keeping(kept);
        keeping.Dismiss();
        // This guard stays armed, so the end of the scope clears the record and frees its two
        // blocks; the dismissed guard leaves the number alone.
        const VariantResetGuard emptying(emptied);
    }
    EXPECT_EQ(kept.AsInt32(), 1);
    EXPECT_EQ(emptied.Tag(), tag::Empty);
    EXPECT_EQ(m_allocator.LiveBlocks(), 0U);
}

} // namespace
