// What the host's serializers read from a descriptor: the width of each scalar type code, the
// descriptors of nested records and of the elements of record vectors, and the elements of
// containers through their helpers. Failures throw oxa::CheckResultFailedException with the code
// that the serializer answers: 0x80000046 for a descriptor that does not describe a layout this
// host knows, 0x8000004C for an empty descriptor cell. Stateless; any thread.
#pragma once

#include "internal/oxa/exception.h"
#include "oxa/serialization.h"

#include <cstdint>
#include <source_location>

namespace wz::host::record_layout {

// How deep records may nest in one another: descriptors and stored data are trusted no further.
inline constexpr std::uint32_t MaxDepth = 32;

// Throws oxa::CheckResultFailedException with `code` when `condition` does not hold.
inline void Require(bool condition, oxa::result_t code, std::source_location where = std::source_location::current())
{
    if (!condition) {
        throw oxa::CheckResultFailedException(code, {}, where);
    }
}

// The byte width of a scalar of `typeCode`; 0 for strings and codes this host does not know.
std::uint32_t ScalarWidth(std::uint32_t typeCode) noexcept;

bool IsString(std::uint32_t typeCode) noexcept;

// Checks that an element or member of `size` bytes can hold a value of `typeCode`.
void CheckValueSize(std::uint32_t typeCode, std::uint32_t size);

// The descriptor that a nested or base entry refers to.
const oxa::SerObjDescriptor& ReferredDescriptor(const oxa::SerObjFieldDescriptor& entry);

// The descriptor of the elements of a record vector.
const oxa::SerObjDescriptor& ElementDescriptor(const oxa::SerObjFieldDescriptor& entry);

const oxa::SerVectorHelper& Container(const oxa::SerObjFieldDescriptor& entry);

std::uint32_t ElementSize(const oxa::SerObjFieldDescriptor& entry);

std::uint32_t ElementCount(const oxa::SerObjFieldDescriptor& entry, const void* container);

void* Element(const oxa::SerObjFieldDescriptor& entry, void* container, std::uint32_t index);

// The entries of `descriptor` before its end entry, in table order; a descriptor without a field
// table answers 0x80000046.
template <class Visit>
void ForEachField(const oxa::SerObjDescriptor& descriptor, Visit&& visit)
{
    Require(descriptor.fields != nullptr, oxa::result::InvalidArgument);
    for (const oxa::SerObjFieldDescriptor* entry = descriptor.fields; entry->flags != oxa::ser_flags::End; ++entry) {
        visit(*entry);
    }
}

inline void* FieldAddress(void* record, const oxa::SerObjFieldDescriptor& entry) noexcept
{
    return static_cast<char*>(record) + entry.offset;
}

inline const void* FieldAddress(const void* record, const oxa::SerObjFieldDescriptor& entry) noexcept
{
    return static_cast<const char*>(record) + entry.offset;
}

} // namespace wz::host::record_layout
