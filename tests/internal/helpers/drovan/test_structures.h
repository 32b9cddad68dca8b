// Drovan structures of the tests' own, one of every kind of member, in a small family:
//
//   cTestBase ── cTestRecord      every kind of member
//             ├─ cTestSibling     shares only cTestBase with cTestRecord
//             └─ cTestSealed      answers for itself alone
//   cTestItem, cTestUnrelated     families of their own
//
// Owned pointers hold the host's objects: HostUserTypeId is the per-user type that lists of
// owned pointers take, HostPlainTypeId a type without fields.
#pragma once

#include "drovan/list.h"
#include "drovan/object_ptr.h"
#include "drovan/serializable.h"
#include "drovan/string.h"
#include "drovan/types.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace wz::tests {

inline constexpr ::drovan::type_id_t HostUserTypeId = 0x400;
inline constexpr ::drovan::type_id_t HostPlainTypeId = 0xF1A00;

#pragma pack(push, 4)

struct cTestItem : ::drovan::Structure<cTestItem, ::drovan::cSerializable, 0x7E570100>
{
    std::uint32_t enabled = 0;
    ::drovan::cDrString16 value;

    static constexpr auto Fields()
    {
        return std::tuple{&cTestItem::enabled, &cTestItem::value};
    }
};

struct cTestBase : ::drovan::Structure<cTestBase, ::drovan::cSerializable, 0x7E570200>
{
    std::uint32_t word = 1;
    ::drovan::cDrString16 name;

    static constexpr auto Fields()
    {
        return std::tuple{&cTestBase::word, &cTestBase::name};
    }
};

struct cTestRecord final : ::drovan::Structure<cTestRecord, cTestBase, 0x7E570300>
{
    std::array<std::uint8_t, 4> block{};
    ::drovan::cDrList<cTestItem> items;
    ::drovan::cDrList<std::uint32_t> numbers;
    ::drovan::OwnedObject object;
    ::drovan::OwnedTypedObject<HostUserTypeId> user;
    ::drovan::cDrList<::drovan::OwnedTypedObject<HostUserTypeId>> users;
    ::drovan::cDrString16 text;

    static constexpr auto Fields()
    {
        return std::tuple{&cTestRecord::block, &cTestRecord::items, &cTestRecord::numbers, &cTestRecord::object,
                          &cTestRecord::user,  &cTestRecord::users, &cTestRecord::text};
    }
};

struct cTestSibling : ::drovan::Structure<cTestSibling, cTestBase, 0x7E570400>
{
    ::drovan::cDrString16 text;

    static constexpr auto Fields()
    {
        return std::tuple{&cTestSibling::text};
    }
};

struct cTestSealed : ::drovan::Structure<cTestSealed, cTestBase, 0x7E570500, ::drovan::Lineage::Sealed>
{
    ::drovan::cDrString16 text;

    static constexpr auto Fields()
    {
        return std::tuple{&cTestSealed::text};
    }
};

struct cTestUnrelated : ::drovan::Structure<cTestUnrelated, ::drovan::cSerializable, 0x7E570600>
{
    std::uint32_t word = 1;

    static constexpr auto Fields()
    {
        return std::tuple{&cTestUnrelated::word};
    }
};

#pragma pack(pop)

} // namespace wz::tests
