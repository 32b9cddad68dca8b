// A record as a host reads it, through its descriptor alone: a table of what each field should be
// (name, order, kind, width, a vector's element size) and the checks of a descriptor against it,
// for the tests of the records that the module and the host exchange. Sizes are those of 32-bit
// x86; where strings or vectors make a size depend on the platform, it is checked there alone.
#pragma once

#include "oxa/result.h"
#include "oxa/serialization.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wz::test::described {

// A field as a reader of the records has it. `width` is the value's bytes, 0 where it depends on
// the platform (strings) or is no value of the field's own (nested and base records, vectors);
// `elementSize` is a vector's element size on 32-bit x86.
struct FieldKind
{
    std::string name;
    std::uint32_t type;
    std::uint32_t flags;
    std::uint32_t width = 0;
    std::uint32_t elementSize = 0;
};

inline FieldKind U8(const char* name)
{
    return {name, oxa::ser_type::Uint8, oxa::ser_flags::Scalar, 1};
}
inline FieldKind U16(const char* name)
{
    return {name, oxa::ser_type::Int16, oxa::ser_flags::Scalar, 2};
}
inline FieldKind U32(const char* name)
{
    return {name, oxa::ser_type::Uint32, oxa::ser_flags::Scalar, 4};
}
inline FieldKind U64(const char* name)
{
    return {name, oxa::ser_type::Int64, oxa::ser_flags::Scalar, 8};
}
inline FieldKind Double(const char* name)
{
    return {name, oxa::ser_type::Double, oxa::ser_flags::Scalar, 8};
}
inline FieldKind Bool(const char* name)
{
    return {name, oxa::ser_type::Bool, oxa::ser_flags::Scalar, 1};
}
inline FieldKind DateTime(const char* name)
{
    return {name, oxa::ser_type::DateTime, oxa::ser_flags::Scalar, 8};
}
inline FieldKind Text8(const char* name)
{
    return {name, oxa::ser_type::String8, oxa::ser_flags::Scalar};
}
inline FieldKind Text16(const char* name)
{
    return {name, oxa::ser_type::String16, oxa::ser_flags::Scalar};
}
inline FieldKind Record(const char* name, oxa::type_id_t typeId)
{
    return {name, typeId, oxa::ser_flags::Nested};
}
inline FieldKind Base(oxa::type_id_t typeId)
{
    return {"(base)", typeId, oxa::ser_flags::Base};
}

struct DescribedRecord
{
    const oxa::SerObjDescriptor* descriptor;
    oxa::type_id_t typeId;
    const char* name;
    // On 32-bit x86.
    std::uint32_t size;
    std::vector<FieldKind> fields;
};

inline std::ostream& operator<<(std::ostream& stream, const DescribedRecord& record)
{
    return stream << record.name;
}

inline std::vector<const oxa::SerObjFieldDescriptor*> EntriesOf(const oxa::SerObjDescriptor& descriptor)
{
    std::vector<const oxa::SerObjFieldDescriptor*> entries;
    for (const auto* field = descriptor.fields; field->flags != oxa::ser_flags::End; ++field) {
        entries.push_back(field);
    }
    return entries;
}

inline bool RefersToARecord(const oxa::SerObjFieldDescriptor& entry)
{
    return entry.flags == oxa::ser_flags::Nested || entry.flags == oxa::ser_flags::Base;
}

// The descriptor that a nested or base entry refers to; null when it refers to none.
inline const oxa::SerObjDescriptor* ReferredDescriptor(const oxa::SerObjFieldDescriptor& entry)
{
    if (entry.typeRef == nullptr || entry.typeRef->descriptorCell == nullptr) {
        return nullptr;
    }
    return *entry.typeRef->descriptorCell;
}

inline bool IsVector(std::uint32_t flags)
{
    return flags == oxa::ser_flags::Vector || flags == oxa::ser_flags::RecordVector;
}

// Strings and vectors hold pointers, so a record's size is that of 32-bit x86 only there.
inline bool SizeDependsOnThePlatform(const oxa::SerObjDescriptor& descriptor)
{
    for (const auto* field : EntriesOf(descriptor)) {
        if (field->type == oxa::ser_type::String8 || field->type == oxa::ser_type::String16 || IsVector(field->flags)) {
            return true;
        }
        const auto* referred = RefersToARecord(*field) ? ReferredDescriptor(*field) : nullptr;
        if (referred != nullptr && SizeDependsOnThePlatform(*referred)) {
            return true;
        }
    }
    return false;
}

inline void ExpectVector(const oxa::SerObjFieldDescriptor& entry, const FieldKind& expected)
{
    ASSERT_NE(entry.container, nullptr);
    std::uint32_t elementSize = 0;
    ASSERT_EQ(entry.container->GetElementSize(&elementSize), oxa::result::Ok);
    const bool platformElement =
        expected.type == oxa::ser_type::String8 || expected.flags == oxa::ser_flags::RecordVector;
    if (sizeof(void*) == 4 || !platformElement) {
        EXPECT_EQ(elementSize, expected.elementSize);
    }
    const oxa::SerObjDescriptor* element = nullptr;
    if (expected.flags == oxa::ser_flags::RecordVector) {
        ASSERT_EQ(entry.container->GetElementDescriptor(&element), oxa::result::Ok);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->typeId, expected.type);
    } else {
        EXPECT_EQ(entry.container->GetElementDescriptor(&element), oxa::result::NotFound);
    }
}

inline void ExpectField(const oxa::SerObjFieldDescriptor& entry, const FieldKind& expected)
{
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(std::string(entry.name == nullptr ? "(base)" : entry.name), expected.name);
    EXPECT_EQ(entry.type, expected.type);
    EXPECT_EQ(entry.flags, expected.flags);
    if (expected.width != 0) {
        EXPECT_EQ(entry.size, expected.width);
    }
    if (RefersToARecord(entry)) {
        const auto* referred = ReferredDescriptor(entry);
        ASSERT_NE(referred, nullptr);
        EXPECT_EQ(referred->typeId, expected.type);
    }
    if (IsVector(entry.flags)) {
        ExpectVector(entry, expected);
    }
}

// The record's descriptor says what the table says, field by field.
inline void ExpectDescribedAs(const DescribedRecord& record)
{
    ASSERT_NE(record.descriptor, nullptr);
    const oxa::SerObjDescriptor& descriptor = *record.descriptor;
    EXPECT_EQ(descriptor.typeId, record.typeId);
    EXPECT_STREQ(descriptor.typeName, record.name);
    if (sizeof(void*) == 4 || !SizeDependsOnThePlatform(descriptor)) {
        EXPECT_EQ(descriptor.size, record.size);
    }

    const auto entries = EntriesOf(descriptor);
    ASSERT_EQ(entries.size(), record.fields.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        ExpectField(*entries[index], record.fields[index]);
    }
}

} // namespace wz::test::described
