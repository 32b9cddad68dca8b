// The cases that every drovan structure faces, run against the stand-in host's drovan root:
// its place in the type tree, its defaults, and which parts an Assign from another structure
// copies. Each test checks that nothing is left on the drovan heap.
#pragma once

#include "host/drovan.h"
#include "host/service_locator.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/oxa/exception.h"
#include "structure_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ios>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace drovan::test {

class DrovanStructureTest : public ::testing::Test
{
protected:
    DrovanStructureTest()
    {
        wz::helpers::drovan::InitializeGlobalRoot(&m_locator);
    }
    ~DrovanStructureTest() override
    {
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U) << "blocks left on the drovan heap";
    }

    wz::host::ServiceLocator m_locator;
    wz::host::DrovanHost m_drovan{m_locator};
};

template <class Row>
class DrovanTable : public DrovanStructureTest, public ::testing::WithParamInterface<Row>
{};

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

inline std::string Hex(std::uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

// Runs of numbers, joined in order.
inline std::vector<std::uint64_t> Numbers(std::initializer_list<std::vector<std::uint64_t>> runs)
{
    std::vector<std::uint64_t> joined;
    for (const auto& run : runs) {
        joined.insert(joined.end(), run.begin(), run.end());
    }
    return joined;
}

inline std::vector<std::uint64_t> Repeat(std::size_t count, std::uint64_t value)
{
    return std::vector<std::uint64_t>(count, value);
}

inline std::vector<std::u16string> EmptyTexts(std::size_t count)
{
    return std::vector<std::u16string>(count);
}

// `object` as the host reaches it: through the table of virtual operations, without the compiler
// knowing which structures meet.
template <class T>
T* Slots(T& object)
{
    T* volatile hidden = &object;
    return hidden;
}

// The type ID and the IDs that IsBasedOn answers. The sizes on 32-bit x86 are asserted where the
// structures are declared.
struct TypeRow
{
    std::string name;
    type_id_t typeId;
    std::vector<type_id_t> basedOn;
    std::function<void(const TypeRow&, std::span<const type_id_t>)> check;
};

inline void PrintTo(const TypeRow& row, std::ostream* out)
{
    *out << row.name;
}

template <class T>
void CheckType(const TypeRow& row, std::span<const type_id_t> allIds)
{
    const T object;
    const cSerializable& serializable = *Slots<const cSerializable>(object);
    EXPECT_EQ(serializable.GetTypeId(), row.typeId);
    EXPECT_EQ(serializable.header, 1U);
    EXPECT_EQ(serializable.SizeOf(), sizeof(T));
    EXPECT_TRUE(serializable.IsBasedOn(AnyTypeId));
    for (const type_id_t id : allIds) {
        const bool based = std::find(row.basedOn.begin(), row.basedOn.end(), id) != row.basedOn.end();
        EXPECT_EQ(serializable.IsBasedOn(id), based) << Hex(id);
    }
}

// Every field of a default object, in layout order.
struct DefaultsRow
{
    std::string name;
    Flat expected;
    std::function<Flat()> flatten;
};

inline void PrintTo(const DefaultsRow& row, std::ostream* out)
{
    *out << row.name;
}

template <class T>
Flat DefaultFlat()
{
    const T object;
    return Flatten(object);
}

enum class Call : std::uint8_t
{
    Assign,
    Probe,
    CopyTo,
};

// A target and a source filled with distinct values: after the call, the levels of the target up
// to `copiedUpTo` hold the source's fields and the others their own. AnyTypeId copies nothing.
struct AssignRow
{
    std::string name;
    Call call;
    bool strict;
    error_t expected;
    type_id_t copiedUpTo;
    std::function<void(const AssignRow&)> check;
};

inline void PrintTo(const AssignRow& row, std::ostream* out)
{
    *out << row.name;
}

template <class Target, class Source>
void CheckAssign(const AssignRow& row)
{
    Target target;
    Scribble(target, 1000);
    const Target untouched(target);
    Source source;
    Scribble(source, 100);

    cSerializable* const targetBase = Slots<cSerializable>(target);
    const cSerializable* const sourceBase = Slots<const cSerializable>(source);
    switch (row.call) {
    case Call::Assign:
        EXPECT_EQ(targetBase->Assign(sourceBase, row.strict, false), row.expected);
        break;
    case Call::Probe:
        EXPECT_EQ(targetBase->Assign(sourceBase, row.strict, true), row.expected);
        break;
    case Call::CopyTo:
        EXPECT_EQ(sourceBase->CopyTo(targetBase, row.strict), row.expected);
        break;
    }
    EXPECT_EQ(target.header, 1U);

    bool copied = row.copiedUpTo != AnyTypeId;
    ForEachLevel<Target>([&]<class Level>(Level*) {
        if constexpr (std::is_base_of_v<Level, Source>) {
            if (copied) {
                EXPECT_EQ(FlattenOnly<Level>(target), FlattenOnly<Level>(source)) << "copied " << Hex(Level::TypeId);
            }
        } else {
            EXPECT_FALSE(copied) << "the source has no part " << Hex(Level::TypeId);
        }
        if (!copied) {
            EXPECT_EQ(FlattenOnly<Level>(target), FlattenOnly<Level>(untouched)) << "kept " << Hex(Level::TypeId);
        }
        if (Level::TypeId == row.copiedUpTo) {
            copied = false;
        }
    });
}

// Fails each heap request of `attempt` in turn, until a run needs no more requests than it was
// given: every failing run answers error::OutOfMemory and gives every block back. `attempt`
// answers error::Ok when it got what it asked for, and then checks the result itself.
template <class Attempt>
void ExpectEachHeapFailureFails(wz::host::DrovanHost& drovan, Attempt&& attempt)
{
    constexpr std::uint32_t Enough = 1000;
    std::uint32_t nth = 1;
    for (; nth < Enough; ++nth) {
        SCOPED_TRACE("heap request " + std::to_string(nth));
        const std::size_t live = drovan.LiveBlocks();
        drovan.FailHeapRequest(nth);
        const error_t code = attempt();
        drovan.FailHeapRequest(0);
        EXPECT_EQ(drovan.LiveBlocks(), live);
        if (code == error::Ok) {
            break;
        }
        EXPECT_EQ(code, error::OutOfMemory);
    }
    EXPECT_LT(nth, Enough);
    EXPECT_GT(nth, 10U) << "every member takes its own blocks";
}

} // namespace drovan::test
