// How a record type is described. Everything here is evaluated by the compiler: descriptors,
// field tables, type references and descriptor cells are constants in the loaded image, filled
// before any code of the module runs.
//
// The record's header (a plain struct with `static constexpr oxa::type_id_t TypeId`) declares
// its descriptor cell, at global scope:
//
//   OXA_SER_RECORD(webnetstat::ApplicationInfo);
//
// One source file describes its fields in declaration order and fills the cell:
//
//   namespace {
//   using webnetstat::ApplicationInfo;
//   constexpr auto ApplicationInfoFields = oxa::ser::Fields({
//       OXA_SER_FIELD(ApplicationInfo, fileHash),
//       OXA_SER_FIELD(ApplicationInfo, fileSize),
//       OXA_SER_FIELD(ApplicationInfo, fileName),
//   });
//   constexpr auto ApplicationInfoDescriptor =
//       oxa::ser::Describe<ApplicationInfo>("ApplicationInfo", ApplicationInfoFields);
//   } // namespace
//
//   constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<ApplicationInfo>::Cell =
//       &ApplicationInfoDescriptor;
//
// A field's kind follows from its member's type: integers by width (1, 2, 4, 8 bytes), enums by
// their underlying type, bool, double, the two framework strings, framework vectors of those or
// of described records, fixed arrays of scalars, and nested described records. A base record
// comes first, as `oxa::ser::BaseRecord<Base>()`. A member whose value has a meaning of its own
// (a date-time in a 64-bit integer) names its type code: OXA_SER_FIELD_AS(Record, member, code).
// A type known only by its ID leaves its cell empty (`= nullptr`). `Fields` adds the end entry.
#pragma once

#include "internal/oxa/serialization/ser_obj_descriptor_impl.h"
#include "oxa/allocator.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// Declares the descriptor cell of `Record`; use at global scope.
#define OXA_SER_RECORD(Record)                                                                                         \
    template <>                                                                                                        \
    struct oxa::SerRecordTraits<Record>                                                                                \
    {                                                                                                                  \
        static const ::oxa::SerObjDescriptor* const Cell;                                                              \
    }

// The field entry of `Record::member`, its kind following from the member's type.
#define OXA_SER_FIELD(Record, member) ::oxa::ser::Field<decltype(Record::member)>(#member, offsetof(Record, member))

// The field entry of a scalar `Record::member` with the type code `typeCode`.
#define OXA_SER_FIELD_AS(Record, member, typeCode)                                                                     \
    ::oxa::ser::ScalarField<decltype(Record::member)>(#member, offsetof(Record, member), typeCode)

namespace oxa::ser {

namespace detail {

template <class T>
inline constexpr bool IsVector = false;
template <class T>
inline constexpr bool IsVector<types::vector_t<T>> = true;

template <class T>
inline constexpr bool IsFixedArray = std::is_bounded_array_v<T>;
template <class T, std::size_t N>
inline constexpr bool IsFixedArray<std::array<T, N>> = true;

// Reached only by a description that cannot stand; the compiler reports the call.
inline void InvalidDescription(const char* /*reason*/)
{}

template <class T>
consteval std::uint32_t ValueTypeCode()
{
    if constexpr (std::is_enum_v<T>) {
        return ValueTypeCode<std::underlying_type_t<T>>();
    } else if constexpr (std::is_same_v<T, bool>) {
        return ser_type::Bool;
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        return ser_type::Uint8;
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 2) {
        return ser_type::Int16;
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 4) {
        return ser_type::Uint32;
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
        return ser_type::Int64;
    } else if constexpr (std::is_same_v<T, double>) {
        return ser_type::Double;
    } else if constexpr (std::is_same_v<T, string8_t>) {
        return ser_type::String8;
    } else if constexpr (std::is_same_v<T, string16_t>) {
        return ser_type::String16;
    } else {
        static_assert(sizeof(T) == 0, "this member type has no type code");
        return 0;
    }
}

template <class T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

consteval SerObjFieldDescriptor Entry(std::uint32_t type, const char* name, std::uint32_t flags, std::size_t offset,
                                      std::size_t size)
{
    SerObjFieldDescriptor entry{};
    entry.type = type;
    entry.name = name;
    entry.flags = flags;
    entry.offset = static_cast<std::uint32_t>(offset);
    entry.size = static_cast<std::uint32_t>(size);
    return entry;
}

} // namespace detail

// The type reference of a nested (`ser_flags::Nested`) or base (`ser_flags::Base`) record.
template <DescribedRecord Record, std::uint32_t Flags>
inline constexpr SerObjTypeRef SerTypeRefs{2, 0, Flags, 0, sizeof(Record), 0, &SerRecordTraits<Record>::Cell, 0};

template <class Member>
consteval SerObjFieldDescriptor ScalarField(const char* name, std::size_t offset, std::uint32_t typeCode)
{
    static_assert(detail::Scalar<Member>, "a type code names the kind of a scalar member");
    return detail::Entry(typeCode, name, ser_flags::Scalar, offset, sizeof(Member));
}

template <class Member>
consteval SerObjFieldDescriptor Field(const char* name, std::size_t offset)
{
    if constexpr (DescribedRecord<Member>) {
        SerObjFieldDescriptor entry = detail::Entry(Member::TypeId, name, ser_flags::Nested, offset, 0);
        entry.typeRef = &SerTypeRefs<Member, ser_flags::Nested>;
        return entry;
    } else if constexpr (detail::IsVector<Member>) {
        using Element = typename Member::value_type;
        SerObjFieldDescriptor entry{};
        if constexpr (DescribedRecord<Element>) {
            entry = detail::Entry(Element::TypeId, name, ser_flags::RecordVector, offset, sizeof(Member));
        } else {
            entry = detail::Entry(detail::ValueTypeCode<Element>(), name, ser_flags::Vector, offset, sizeof(Member));
        }
        entry.container = &SerVectorHelpers<Member>;
        return entry;
    } else if constexpr (detail::IsFixedArray<Member>) {
        using Element = std::remove_cvref_t<decltype(std::declval<Member&>()[0])>;
        static_assert(detail::Scalar<Element>, "fixed arrays hold scalars");
        SerObjFieldDescriptor entry =
            detail::Entry(detail::ValueTypeCode<Element>(), name, ser_flags::FixedArray, offset, sizeof(Member));
        entry.container = &SerVectorHelpers<Member>;
        return entry;
    } else {
        return detail::Entry(detail::ValueTypeCode<Member>(), name, ser_flags::Scalar, offset, sizeof(Member));
    }
}

// The entry of the record's base record: the first, unnamed, at offset 0.
template <DescribedRecord Base>
consteval SerObjFieldDescriptor BaseRecord()
{
    SerObjFieldDescriptor entry = detail::Entry(Base::TypeId, nullptr, ser_flags::Base, 0, 0);
    entry.typeRef = &SerTypeRefs<Base, ser_flags::Base>;
    return entry;
}

// The field table: the entries in declaration order and the end entry.
template <std::size_t N>
consteval std::array<SerObjFieldDescriptor, N + 1> Fields(const SerObjFieldDescriptor (&entries)[N])
{
    std::array<SerObjFieldDescriptor, N + 1> table{};
    for (std::size_t index = 0; index < N; ++index) {
        if (index > 0 && entries[index].flags == ser_flags::Base) {
            detail::InvalidDescription("a base record comes first");
        }
        table[index] = entries[index];
    }
    table[N].flags = ser_flags::End;
    return table;
}

template <DescribedRecord Record, std::size_t N>
consteval SerObjDescriptor Describe(const char* typeName, const std::array<SerObjFieldDescriptor, N>& fields)
{
    return {Record::TypeId, typeName, sizeof(Record), fields.data(), &SerObjOperations<Record>};
}

// The descriptor of `Record`, from its cell; null for a type known only by its ID.
template <DescribedRecord Record>
const SerObjDescriptor* DescriptorOf() noexcept
{
    return SerRecordTraits<Record>::Cell;
}

// A view of the caller's `record` with its descriptor.
template <DescribedRecord Record>
SerObjView ViewOf(const Record& record, IAllocator* allocator) noexcept
{
    return {&record, DescriptorOf<Record>(), allocator};
}

} // namespace oxa::ser
