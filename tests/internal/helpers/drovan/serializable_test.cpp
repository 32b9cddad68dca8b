// The rule by which drovan structures copy each other, their copies member by member on the
// host's heap, and the base's own operations.
#include "drovan/host_types.h"
#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/string.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "oxa/result.h"
#include "test_structures.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wz::tests {
namespace {

using ::drovan::cSerializable;
namespace error = ::drovan::error;

enum class Kind : std::uint8_t
{
    Base,
    Record,
    Sibling,
    Sealed,
    Unrelated,
};

// One structure of each kind, their texts and words telling where a copy came from.
struct Family
{
    cTestBase base;
    cTestRecord record;
    cTestSibling sibling;
    cTestSealed sealed;
    cTestUnrelated unrelated;

    Family(std::uint32_t word, const char16_t* name, const char16_t* text)
    {
        for (cTestBase* part : {&base, static_cast<cTestBase*>(&record), static_cast<cTestBase*>(&sibling),
                                static_cast<cTestBase*>(&sealed)}) {
            part->word = word;
            EXPECT_EQ(part->name.AssignText(name), error::Ok);
        }
        unrelated.word = word;
        for (::drovan::cDrString16* own : {&record.text, &sibling.text, &sealed.text}) {
            EXPECT_EQ(own->AssignText(text), error::Ok);
        }
    }

    cSerializable& Of(Kind kind)
    {
        switch (kind) {
        case Kind::Base:
            return base;
        case Kind::Record:
            return record;
        case Kind::Sibling:
            return sibling;
        case Kind::Sealed:
            return sealed;
        case Kind::Unrelated:
            return unrelated;
        }
        return base;
    }
    cTestBase& BasePart(Kind kind)
    {
        return static_cast<cTestBase&>(Of(kind));
    }
    std::u16string OwnText(Kind kind)
    {
        switch (kind) {
        case Kind::Record:
            return std::u16string(record.text.View());
        case Kind::Sibling:
            return std::u16string(sibling.text.View());
        case Kind::Sealed:
            return std::u16string(sealed.text.View());
        default:
            return {};
        }
    }
};

struct AssignCase
{
    const char* name;
    Kind target;
    Kind source;
    bool strict;
    bool probe;
    // Through the source's CopyTo, which never probes.
    bool viaCopyTo;
    ::drovan::error_t code;
    bool copiesBase;
    bool copiesOwn;
};

constexpr AssignCase AssignCases[] = {
    {"same type", Kind::Record, Kind::Record, false, false, false, error::Ok, true, true},
    {"same type, strict", Kind::Record, Kind::Record, true, false, false, error::Ok, true, true},
    {"same type, probe", Kind::Record, Kind::Record, false, true, false, error::Ok, false, false},
    {"from a derived type", Kind::Base, Kind::Record, true, false, false, error::Ok, true, false},
    {"from the base type", Kind::Record, Kind::Base, false, false, false, error::Ok, true, false},
    {"from a sibling", Kind::Record, Kind::Sibling, false, false, false, error::Ok, true, false},
    {"from a sibling, strict", Kind::Record, Kind::Sibling, true, false, false, error::StrictTypeMismatch, false,
     false},
    {"from a sibling, probe", Kind::Record, Kind::Sibling, false, true, false, error::Ok, false, false},
    {"from another family", Kind::Record, Kind::Unrelated, false, false, false, error::NotAssignable, false, false},
    {"from another family, probe", Kind::Record, Kind::Unrelated, false, true, false, error::NotAssignable, false,
     false},
    {"from a sealed type", Kind::Record, Kind::Sealed, false, false, false, error::NotAssignable, false, false},
    {"a sealed type from a relative", Kind::Sealed, Kind::Record, false, false, false, error::NotAssignable, false,
     false},
    {"a sealed type from a relative, strict", Kind::Sealed, Kind::Record, true, false, false, error::StrictTypeMismatch,
     false, false},
    {"a sealed type from its own", Kind::Sealed, Kind::Sealed, true, false, false, error::Ok, true, true},
    {"CopyTo a sibling", Kind::Record, Kind::Sibling, false, false, true, error::Ok, true, false},
    {"CopyTo a sibling, strict", Kind::Record, Kind::Sibling, true, false, true, error::StrictTypeMismatch, false,
     false},
};

class AssignTest : public DrovanTest, public ::testing::WithParamInterface<AssignCase>
{};

TEST_P(AssignTest, CopiesWhatTheFamilySays)
{
    const AssignCase& test = GetParam();
    Family sources(7, u"source name", u"source text");
    Family targets(1, u"target name", u"target text");
    sources.Of(test.source).header = 9;

    cSerializable& target = targets.Of(test.target);
    const cSerializable& source = sources.Of(test.source);
    const ::drovan::error_t code =
        test.viaCopyTo ? source.CopyTo(&target, test.strict) : target.Assign(&source, test.strict, test.probe);

    EXPECT_EQ(code, test.code);
    EXPECT_EQ(target.header, 1U) << "the header word is never copied";
    const cTestBase& basePart = targets.BasePart(test.target);
    EXPECT_EQ(basePart.word, test.copiesBase ? 7U : 1U);
    EXPECT_EQ(basePart.name.View(), test.copiesBase ? u"source name" : u"target name");
    if (test.target != Kind::Base) {
        EXPECT_EQ(targets.OwnText(test.target), test.copiesOwn ? u"source text" : u"target text");
    }
}

INSTANTIATE_TEST_SUITE_P(Structures, AssignTest, ::testing::ValuesIn(AssignCases),
                         [](const ::testing::TestParamInfo<AssignCase>& param) {
                             std::string name = param.param.name;
                             for (char& character : name) {
                                 character = std::isalnum(static_cast<unsigned char>(character)) != 0 ? character : '_';
                             }
                             return name;
                         });

using StructureTest = DrovanTest;

TEST_F(StructureTest, IsBasedOnAnswersTheLineage)
{
    const cTestRecord record;
    const cTestSealed sealed;
    EXPECT_TRUE(record.IsBasedOn(cTestRecord::TypeId));
    EXPECT_TRUE(record.IsBasedOn(cTestBase::TypeId));
    EXPECT_TRUE(record.IsBasedOn(::drovan::AnyTypeId));
    EXPECT_FALSE(record.IsBasedOn(cTestSibling::TypeId));
    EXPECT_TRUE(sealed.IsBasedOn(cTestSealed::TypeId));
    EXPECT_TRUE(sealed.IsBasedOn(::drovan::AnyTypeId));
    EXPECT_FALSE(sealed.IsBasedOn(cTestBase::TypeId));
    EXPECT_EQ(record.GetTypeId(), cTestRecord::TypeId);
    EXPECT_EQ(record.SizeOf(), sizeof(cTestRecord));
}

// The base on its own, as a structure that adds nothing sees it.
struct Bare : cSerializable
{};

TEST_F(StructureTest, TheBaseCopiesNothingAndIsBasedOnItselfAlone)
{
    Bare bare;
    Bare other;
    EXPECT_EQ(bare.header, 1U);
    EXPECT_EQ(bare.GetTypeId(), ::drovan::AnyTypeId);
    EXPECT_TRUE(bare.IsBasedOn(::drovan::AnyTypeId));
    EXPECT_FALSE(bare.IsBasedOn(cTestBase::TypeId));
    EXPECT_EQ(bare.Assign(&other, false, false), error::NotAssignable);
    EXPECT_EQ(bare.CopyTo(&other, false), error::NotAssignable);
    EXPECT_EQ(bare.SizeOf(), sizeof(cSerializable));
}

TEST_F(StructureTest, ResetRebuildsAHostObjectAndKeepsItsHeader)
{
    auto* const user = static_cast<::drovan::cPerUserSettingsItem*>(CreateHostObject(HostUserTypeId));
    ASSERT_EQ(user->userName.AssignText(u"user"), error::Ok);
    const std::size_t blocks = m_drovan.LiveBlocks();
    user->header = 5;

    EXPECT_EQ(user->Reset(), error::Ok);
    EXPECT_EQ(user->header, 5U);
    EXPECT_EQ(user->GetTypeId(), HostUserTypeId);
    EXPECT_EQ(user->userName.length, 0U);
    EXPECT_EQ(m_drovan.LiveBlocks(), blocks - 1) << "the old name is freed";
    FreeHostObject(user);
}

TEST_F(StructureTest, ResetOfAnUnknownTypeAnswersTheLookupAndLeavesTheObject)
{
    cTestRecord record;
    ASSERT_EQ(record.text.AssignText(u"kept"), error::Ok);
    const ::drovan::DrovanTypeRecord* found = nullptr;
    const ::drovan::error_t lookup = ::drovan::GlobalRoot()->FindType(&found, cTestRecord::TypeId);
    ASSERT_EQ(found, nullptr);

    EXPECT_EQ(record.Reset(), lookup);
    EXPECT_EQ(record.text.View(), u"kept");
}

// Fills every kind of member: two items, three numbers, an object of any type, a typed object,
// and a list of typed objects with a null one and one of another family.
void Fill(cTestRecord& record)
{
    record.word = 7;
    EXPECT_EQ(record.name.AssignText(u"name"), error::Ok);
    record.block = {1, 2, 3, 4};
    for (const char16_t* text : {u"first", u"second"}) {
        cTestItem* const item = record.items.Append();
        item->enabled = 1;
        EXPECT_EQ(item->value.AssignText(text), error::Ok);
    }
    for (const std::uint32_t number : {10U, 20U, 30U}) {
        *record.numbers.Append() = number;
    }
    record.object.object = CreateHostObject(HostPlainTypeId);
    record.user.object = CreateHostObject(HostUserTypeId);
    record.users.Append()->object = CreateHostObject(HostUserTypeId);
    record.users.Append();
    record.users.Append()->object = CreateHostObject(HostPlainTypeId);
    EXPECT_EQ(record.text.AssignText(u"text"), error::Ok);
}

void ExpectWholeCopy(const cTestRecord& copy)
{
    EXPECT_EQ(copy.header, 1U);
    EXPECT_EQ(copy.word, 7U);
    EXPECT_EQ(copy.name.View(), u"name");
    EXPECT_EQ(copy.block, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    ASSERT_EQ(copy.items.size(), 2U);
    EXPECT_EQ(copy.items[1].enabled, 1U);
    EXPECT_EQ(copy.items[1].value.View(), u"second");
    ASSERT_EQ(copy.numbers.size(), 3U);
    EXPECT_EQ(copy.numbers[2], 30U);
    ASSERT_NE(Held(copy.object), nullptr);
    EXPECT_EQ(Held(copy.object)->GetTypeId(), HostPlainTypeId);
    ASSERT_NE(Held(copy.user), nullptr);
    ASSERT_EQ(copy.users.size(), 3U);
    ASSERT_NE(Held(copy.users[0]), nullptr);
    EXPECT_EQ(Held(copy.users[0])->GetTypeId(), HostUserTypeId);
    EXPECT_EQ(Held(copy.users[1]), nullptr) << "a null element stays null";
    EXPECT_EQ(Held(copy.users[2]), nullptr) << "an element of another family is left out";
    EXPECT_EQ(copy.text.View(), u"text");
}

TEST_F(StructureTest, ACopyTakesEveryMemberDeeply)
{
    auto source = std::make_unique<cTestRecord>();
    Fill(*source);
    const cTestRecord copy(*source);
    EXPECT_NE(copy.items[1].value.data, source->items[1].value.data);
    EXPECT_NE(Held(copy.object), Held(source->object));
    EXPECT_NE(Held(copy.user), Held(source->user));
    EXPECT_NE(Held(copy.users[0]), Held(source->users[0]));
    source.reset();
    ExpectWholeCopy(copy);

    cTestRecord assigned;
    ASSERT_EQ(assigned.Assign(&copy, true, false), error::Ok);
    ASSERT_EQ(assigned.Assign(&copy, true, false), error::Ok) << "a second copy over the first";
    ExpectWholeCopy(assigned);
}

TEST_F(StructureTest, EveryFailingHeapRequestFailsTheCopyAndLeaksNothing)
{
    cTestRecord source;
    Fill(source);
    const std::size_t blocks = m_drovan.LiveBlocks();

    struct Operation
    {
        const char* name;
        std::function<oxa::result_t(const cTestRecord&)> run;
    };
    const Operation operations[] = {
        {"copy construction",
         [](const cTestRecord& record) { return FailureOf([&] { static_cast<void>(cTestRecord(record)); }).code; }},
        {"Assign",
         [](const cTestRecord& record) {
             cTestRecord target;
             return static_cast<oxa::result_t>(target.Assign(&record, false, false));
         }},
    };
    for (const Operation& operation : operations) {
        const std::uint32_t before = m_drovan.HeapRequests();
        ASSERT_EQ(operation.run(source), oxa::result::Ok) << operation.name;
        const std::uint32_t requests = m_drovan.HeapRequests() - before;
        ASSERT_GT(requests, 5U) << operation.name;
        for (std::uint32_t nth = 1; nth <= requests; ++nth) {
            m_drovan.FailHeapRequest(nth);
            EXPECT_EQ(operation.run(source), oxa::result::OutOfMemory) << operation.name << ", request " << nth;
            EXPECT_EQ(m_drovan.LiveBlocks(), blocks) << operation.name << ", request " << nth;
        }
        m_drovan.FailHeapRequest(0);
    }
}

} // namespace
} // namespace wz::tests
