#include "host/core_services.h"
#include "internal/oxa/serialization/application_info_descriptor.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using oxa::SerObjDescriptor;
using oxa::SerObjFieldDescriptor;
using webnetstat::ApplicationInfo;
using wz::host::CountingAllocator;
using wz::testing::records::Derived;
using wz::testing::records::IdOnly;
using wz::testing::records::Inner;
using wz::testing::records::Sample;

namespace flags = oxa::ser_flags;
namespace type = oxa::ser_type;

// The entries of a field table before its end entry, which must follow.
std::vector<SerObjFieldDescriptor> EntriesOf(const SerObjDescriptor& descriptor)
{
    std::vector<SerObjFieldDescriptor> entries;
    const SerObjFieldDescriptor* entry = descriptor.fields;
    for (; entry->flags != flags::End; ++entry) {
        entries.push_back(*entry);
    }
    EXPECT_EQ(entry->type, 0U);
    EXPECT_EQ(entry->name, nullptr);
    EXPECT_EQ(entry->offset, 0U);
    EXPECT_EQ(entry->size, 0U);
    EXPECT_EQ(entry->container, nullptr);
    return entries;
}

// Memory for one T, in which the operations build and destroy it.
template <class T>
class Storage
{
public:
    Storage() : m_memory(std::allocator<T>().allocate(1))
    {}
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage()
    {
        std::allocator<T>().deallocate(m_memory, 1);
    }

    T* Get() const noexcept
    {
        return m_memory;
    }

private:
    T* m_memory;
};

struct ExpectedEntry
{
    const char* name;
    std::uint32_t type;
    std::uint32_t flags;
    std::size_t offset;
    std::size_t size;
    // For a vector or fixed array: the element size its helper reports.
    std::uint32_t elementSize;
};

void ExpectEntries(const SerObjDescriptor& descriptor, const std::vector<ExpectedEntry>& expected)
{
    const std::vector<SerObjFieldDescriptor> entries = EntriesOf(descriptor);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const SerObjFieldDescriptor& entry = entries[index];
        const ExpectedEntry& want = expected[index];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(entry.name, want.name);
        EXPECT_EQ(entry.type, want.type);
        EXPECT_EQ(entry.flags, want.flags);
        EXPECT_EQ(entry.offset, want.offset);
        EXPECT_EQ(entry.size, want.size);
        EXPECT_EQ(entry.reserved5, 0U);
        EXPECT_EQ(entry.reserved6, 0U);
        EXPECT_EQ(entry.reserved8, 0U);
        if (want.flags == flags::Scalar) {
            EXPECT_EQ(entry.container, nullptr);
        } else if (want.flags == flags::Nested) {
            ASSERT_NE(entry.typeRef, nullptr);
        } else {
            ASSERT_NE(entry.container, nullptr);
            std::uint32_t elementSize = 0;
            EXPECT_EQ(entry.container->GetElementSize(&elementSize), oxa::result::Ok);
            EXPECT_EQ(elementSize, want.elementSize);
        }
    }
}

TEST(ApplicationInfoDescriptor, IsTheSharedLayout)
{
    const SerObjDescriptor* descriptor = oxa::ser::DescriptorOf<ApplicationInfo>();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->typeId, 0x35EA5D23U);
    EXPECT_STREQ(descriptor->typeName, "ApplicationInfo");
    EXPECT_EQ(descriptor->size, sizeof(ApplicationInfo));
    EXPECT_NE(descriptor->operations, nullptr);
    ExpectEntries(*descriptor, {
                                   {"fileHash", type::Uint8, flags::Vector, offsetof(ApplicationInfo, fileHash),
                                    sizeof(oxa::bytes_t), 1},
                                   {"fileSize", type::Int64, flags::Scalar, offsetof(ApplicationInfo, fileSize), 8, 0},
                                   {"fileName", type::String16, flags::Scalar, offsetof(ApplicationInfo, fileName),
                                    sizeof(oxa::string16_t), 0},
                               });
}

TEST(ApplicationInfoDescriptor, DefaultIsEmptyAndDestroyFreesThroughTheMembersAllocators)
{
    const SerObjDescriptor& descriptor = *oxa::ser::DescriptorOf<ApplicationInfo>();
    Storage<ApplicationInfo> place;
    ASSERT_EQ(descriptor.operations->Construct(place.Get(), nullptr), oxa::result::Ok);
    ApplicationInfo& info = *place.Get();
    EXPECT_TRUE(info.fileHash.empty());
    EXPECT_EQ(info.fileSize, 0U);
    EXPECT_TRUE(info.fileName.empty());

    CountingAllocator allocator;
    info.fileHash = oxa::bytes_t(oxa::Allocator<unsigned char>(&allocator), 16);
    info.fileHash.resize(16);
    info.fileName = oxa::string16_t(u"a name longer than the inline buffer", oxa::Allocator<char16_t>(&allocator));
    EXPECT_EQ(allocator.LiveBlocks(), 2U);

    descriptor.operations->Destroy(place.Get());
    EXPECT_EQ(allocator.LiveBlocks(), 0U);
    EXPECT_EQ(allocator.References(), 0);
}

TEST(RecordDescription, FieldKindsFollowTheMemberTypes)
{
    const std::size_t vectorSize = sizeof(oxa::bytes_t);
    ExpectEntries(
        *oxa::ser::DescriptorOf<Sample>(),
        {
            {"small", type::Uint8, flags::Scalar, offsetof(Sample, small), 1, 0},
            {"word", type::Int16, flags::Scalar, offsetof(Sample, word), 2, 0},
            {"number", type::Uint32, flags::Scalar, offsetof(Sample, number), 4, 0},
            {"big", type::Int64, flags::Scalar, offsetof(Sample, big), 8, 0},
            {"ratio", type::Double, flags::Scalar, offsetof(Sample, ratio), 8, 0},
            {"enabled", type::Bool, flags::Scalar, offsetof(Sample, enabled), 1, 0},
            {"stamp", type::DateTime, flags::Scalar, offsetof(Sample, stamp), 8, 0},
            {"text", type::String8, flags::Scalar, offsetof(Sample, text), sizeof(oxa::string8_t), 0},
            {"wide", type::String16, flags::Scalar, offsetof(Sample, wide), sizeof(oxa::string16_t), 0},
            {"bytes", type::Uint8, flags::Vector, offsetof(Sample, bytes), vectorSize, 1},
            {"numbers", type::Uint32, flags::Vector, offsetof(Sample, numbers), vectorSize, 4},
            {"texts", type::String8, flags::Vector, offsetof(Sample, texts), vectorSize, sizeof(oxa::string8_t)},
            {"digest", type::Uint8, flags::FixedArray, offsetof(Sample, digest), 16, 1},
            {"triple", type::Uint32, flags::FixedArray, offsetof(Sample, triple), 12, 4},
            {"inner", Inner::TypeId, flags::Nested, offsetof(Sample, inner), 0, 0},
            {"inners", Inner::TypeId, flags::RecordVector, offsetof(Sample, inners), vectorSize, sizeof(Inner)},
        });
}

TEST(RecordDescription, TypeReferencesLeadToTheDescriptorCells)
{
    const std::vector<SerObjFieldDescriptor> sample = EntriesOf(*oxa::ser::DescriptorOf<Sample>());
    const std::vector<SerObjFieldDescriptor> derived = EntriesOf(*oxa::ser::DescriptorOf<Derived>());
    ASSERT_EQ(derived.size(), 1U);
    EXPECT_EQ(derived[0].type, Inner::TypeId);
    EXPECT_EQ(derived[0].name, nullptr);
    EXPECT_EQ(derived[0].flags, flags::Base);
    EXPECT_EQ(derived[0].offset, 0U);
    EXPECT_EQ(derived[0].size, 0U);

    const std::uint32_t flagsOfKind[] = {flags::Nested, flags::Base};
    const oxa::SerObjTypeRef* references[] = {sample[14].typeRef, derived[0].typeRef};
    for (std::size_t index = 0; index < 2; ++index) {
        const oxa::SerObjTypeRef& reference = *references[index];
        EXPECT_EQ(reference.kind, 2U);
        EXPECT_EQ(reference.reserved1, 0U);
        EXPECT_EQ(reference.flags, flagsOfKind[index]);
        EXPECT_EQ(reference.reserved3, 0U);
        EXPECT_EQ(reference.size, sizeof(Inner));
        EXPECT_EQ(reference.reserved5, 0U);
        EXPECT_EQ(reference.descriptorCell, &oxa::SerRecordTraits<Inner>::Cell);
        EXPECT_EQ(*reference.descriptorCell, oxa::ser::DescriptorOf<Inner>());
        EXPECT_EQ(reference.reserved7, 0U);
    }
}

TEST(RecordDescription, DescriptorsNameTheirTypes)
{
    const SerObjDescriptor& sample = *oxa::ser::DescriptorOf<Sample>();
    EXPECT_EQ(sample.typeId, Sample::TypeId);
    EXPECT_STREQ(sample.typeName, "Sample");
    EXPECT_EQ(sample.size, sizeof(Sample));
    EXPECT_EQ(sample.operations, &oxa::SerObjOperations<Sample>);
    EXPECT_EQ(oxa::ser::DescriptorOf<IdOnly>(), nullptr) << "a type known by its ID alone has an empty cell";
}

class Operations : public ::testing::Test
{
protected:
    const oxa::SerObjDescriptorHelper& m_operations = *oxa::ser::DescriptorOf<Sample>()->operations;
    CountingAllocator m_allocator;

    // A record whose texts live in memory of the allocator.
    Sample Filled()
    {
        Sample sample;
        sample.number = 42;
        sample.text = oxa::string8_t("a text longer than sixteen bytes", oxa::Allocator<char>(&m_allocator));
        sample.inners.push_back(Inner{3, oxa::string8_t("three")});
        return sample;
    }

    void TearDown() override
    {
        EXPECT_EQ(m_allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_allocator.ForeignFrees(), 0U);
    }
};

TEST_F(Operations, ConstructGivesTheDefaultsOrACopy)
{
    Storage<Sample> place;
    ASSERT_EQ(m_operations.Construct(place.Get(), nullptr), oxa::result::Ok);
    EXPECT_EQ(*place.Get(), Sample());
    EXPECT_EQ(place.Get()->small, 255U) << "the structure's own default";
    m_operations.Destroy(place.Get());

    const Sample source = Filled();
    ASSERT_EQ(m_operations.Construct(place.Get(), &source), oxa::result::Ok);
    EXPECT_EQ(*place.Get(), source);
    m_operations.Destroy(place.Get());
}

TEST_F(Operations, ConstructWithoutAPlaceDoesNothing)
{
    const Sample source = Filled();
    EXPECT_EQ(m_operations.Construct(nullptr, &source), oxa::result::Ok);
    EXPECT_EQ(m_operations.Construct(nullptr, nullptr), oxa::result::Ok);
}

TEST_F(Operations, CreateTakesItsMemoryFromTheAllocator)
{
    const Sample source = Filled();
    void* created = m_operations.Create(&source, &m_allocator);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(*static_cast<Sample*>(created), source);
    EXPECT_EQ(m_allocator.LiveBlocks(), 3U) << "the source's text, the record, the copy's text";

    m_operations.Destroy(created);
    m_allocator.Free(created);
}

TEST_F(Operations, CreateAnswersNullWhenTheAllocatorRefusesOrTheCopyFails)
{
    const Sample source = Filled();
    m_allocator.FailRequest(1);
    EXPECT_EQ(m_operations.Create(&source, &m_allocator), nullptr) << "no memory for the record";
    m_allocator.FailRequest(2);
    EXPECT_EQ(m_operations.Create(&source, &m_allocator), nullptr) << "no memory for the copy's text";
    EXPECT_EQ(m_allocator.LiveBlocks(), 1U) << "the source's text alone";
}

TEST_F(Operations, AssignCopiesEveryMember)
{
    const Sample source = Filled();
    Sample target;
    target.word = 9;
    target.texts.push_back(oxa::string8_t("old"));
    ASSERT_EQ(m_operations.Assign(&source, &target), oxa::result::Ok);
    EXPECT_EQ(target, source);
    EXPECT_EQ(m_operations.Assign(nullptr, &target), oxa::result::InvalidArgument);
    EXPECT_FALSE(m_operations.Reserved4());
}

TEST(VectorHelpers, ResizeGrowsWithDefaultsAndShrinks)
{
    Sample sample;
    const auto& numbers = oxa::SerVectorHelpers<oxa::types::vector_t<std::uint32_t>>;
    sample.numbers.push_back(5);
    ASSERT_EQ(numbers.Resize(&sample.numbers, 3), oxa::result::Ok);
    EXPECT_EQ(sample.numbers, (oxa::types::vector_t<std::uint32_t>{5, 0, 0}));
    ASSERT_EQ(numbers.Resize(&sample.numbers, 1), oxa::result::Ok);
    EXPECT_EQ(sample.numbers, (oxa::types::vector_t<std::uint32_t>{5}));

    const auto& inners = oxa::SerVectorHelpers<oxa::types::vector_t<Inner>>;
    ASSERT_EQ(inners.Resize(&sample.inners, 2), oxa::result::Ok);
    EXPECT_EQ(sample.inners[1], Inner()) << "new records are default records";
}

TEST(VectorHelpers, FixedArraysKeepTheirLength)
{
    const oxa::SerVectorHelper* helpers[] = {
        &oxa::SerVectorHelpers<std::array<std::uint8_t, 8>>, &oxa::SerVectorHelpers<std::array<std::uint8_t, 16>>,
        &oxa::SerVectorHelpers<std::uint8_t[32]>, &oxa::SerVectorHelpers<std::uint32_t[3]>};
    const std::uint32_t lengths[] = {8, 16, 32, 3};
    std::uint32_t storage[8] = {};
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(lengths[index]);
        EXPECT_EQ(helpers[index]->Resize(storage, lengths[index]), oxa::result::Ok);
        EXPECT_EQ(helpers[index]->Resize(storage, lengths[index] - 1), oxa::result::Unexpected);
        EXPECT_EQ(helpers[index]->Resize(storage, lengths[index] + 1), oxa::result::Unexpected);
        std::uint32_t count = 0;
        EXPECT_EQ(helpers[index]->GetSize(storage, &count), oxa::result::Ok);
        EXPECT_EQ(count, lengths[index]);
    }
}

TEST(VectorHelpers, GetElementAddressesTheElementsBelowTheCount)
{
    Sample sample;
    sample.triple[2] = 9;
    sample.texts.push_back(oxa::string8_t("a"));
    sample.texts.push_back(oxa::string8_t("b"));
    void* address = nullptr;

    const auto& triple = oxa::SerVectorHelpers<std::uint32_t[3]>;
    ASSERT_EQ(triple.GetElement(&sample.triple, 2, &address), oxa::result::Ok);
    EXPECT_EQ(address, &sample.triple[2]);
    EXPECT_EQ(triple.GetElement(&sample.triple, 3, &address), oxa::result::InvalidArgument);

    const auto& texts = oxa::SerVectorHelpers<oxa::types::vector_t<oxa::string8_t>>;
    ASSERT_EQ(texts.GetElement(&sample.texts, 1, &address), oxa::result::Ok);
    EXPECT_EQ(*static_cast<oxa::string8_t*>(address), "b");
    EXPECT_EQ(texts.GetElement(&sample.texts, 2, &address), oxa::result::InvalidArgument);
}

TEST(VectorHelpers, RefuseMissingArguments)
{
    const oxa::SerVectorHelper& helper = oxa::SerVectorHelpers<oxa::bytes_t>;
    oxa::bytes_t bytes;
    std::uint32_t count = 0;
    void* address = nullptr;
    EXPECT_EQ(helper.Resize(nullptr, 1), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetSize(nullptr, &count), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetSize(&bytes, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetElement(nullptr, 0, &address), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetElement(&bytes, 0, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetElementDescriptor(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(helper.GetElementSize(nullptr), oxa::result::InvalidArgument);
}

TEST(VectorHelpers, ElementDescriptorsComeFromTheCells)
{
    const SerObjDescriptor* descriptor = nullptr;
    EXPECT_EQ(oxa::SerVectorHelpers<oxa::types::vector_t<Inner>>.GetElementDescriptor(&descriptor), oxa::result::Ok);
    EXPECT_EQ(descriptor, oxa::ser::DescriptorOf<Inner>());
    EXPECT_EQ(oxa::SerVectorHelpers<oxa::types::vector_t<IdOnly>>.GetElementDescriptor(&descriptor),
              oxa::result::NotFound);
    EXPECT_EQ(descriptor, nullptr);
    EXPECT_EQ(oxa::SerVectorHelpers<oxa::bytes_t>.GetElementDescriptor(&descriptor), oxa::result::NotFound);
    EXPECT_EQ(oxa::SerVectorHelpers<std::uint32_t[3]>.GetElementDescriptor(&descriptor), oxa::result::NotFound);
}

TEST(VectorHelpers, ThePlaceholderSupportsNothing)
{
    const oxa::SerVectorHelper& helper = oxa::NoSerVectorHelper;
    oxa::bytes_t bytes;
    std::uint32_t number = 0;
    void* address = nullptr;
    const SerObjDescriptor* descriptor = nullptr;
    EXPECT_EQ(helper.Resize(&bytes, 0), oxa::result::NotSupported);
    EXPECT_EQ(helper.GetSize(&bytes, &number), oxa::result::NotSupported);
    EXPECT_EQ(helper.GetElement(&bytes, 0, &address), oxa::result::NotSupported);
    EXPECT_EQ(helper.GetElementDescriptor(&descriptor), oxa::result::NotSupported);
    EXPECT_EQ(helper.GetElementSize(&number), oxa::result::NotSupported);
}

} // namespace
