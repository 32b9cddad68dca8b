/*
 * Turns raw descriptor entries into checked facts for the serializer: widths, referred descriptors
 * and container elements. Each lookup tests the pointers it follows or passes the container
 * helper's result code to oxa::CheckResult, so a bad entry ends in an exception, not in a null
 * result to test for. The element functions share Container as their way to the helper.
 */
#include "host/record_layout.h"

#include "internal/oxa/exception.h"
#include "oxa/string.h"

namespace wz::host::record_layout {

std::uint32_t ScalarWidth(std::uint32_t typeCode) noexcept
{
    switch (typeCode) {
    case oxa::ser_type::Uint8:
    case oxa::ser_type::Bool:
        return 1;
    case oxa::ser_type::Int16:
        return 2;
    case oxa::ser_type::Uint32:
        return 4;
    case oxa::ser_type::Int64:
    case oxa::ser_type::Double:
    case oxa::ser_type::DateTime:
        return 8;
    default:
        return 0;
    }
}

bool IsString(std::uint32_t typeCode) noexcept
{
    return typeCode == oxa::ser_type::String8 || typeCode == oxa::ser_type::String16;
}

// Unknown codes keep an expected size of 0 and are refused even for a size of 0. An Int64 passes
// with 8 bytes and fails with 4.
void CheckValueSize(std::uint32_t typeCode, std::uint32_t size)
{
    std::uint32_t expected = ScalarWidth(typeCode);
    if (typeCode == oxa::ser_type::String8) {
        expected = sizeof(oxa::string8_t);
    } else if (typeCode == oxa::ser_type::String16) {
        expected = sizeof(oxa::string16_t);
    }
    Require(expected != 0 && size == expected, oxa::result::InvalidArgument);
}

// Goes through two pointers: the entry's type reference, then the cell that holds the descriptor.
// A missing reference or cell is InvalidArgument, while a cell that is still empty is NotFound.
const oxa::SerObjDescriptor& ReferredDescriptor(const oxa::SerObjFieldDescriptor& entry)
{
    Require(entry.typeRef != nullptr && entry.typeRef->descriptorCell != nullptr, oxa::result::InvalidArgument);
    const oxa::SerObjDescriptor* descriptor = *entry.typeRef->descriptorCell;
    Require(descriptor != nullptr, oxa::result::NotFound);
    return *descriptor;
}

const oxa::SerVectorHelper& Container(const oxa::SerObjFieldDescriptor& entry)
{
    Require(entry.container != nullptr, oxa::result::InvalidArgument);
    return *entry.container;
}

const oxa::SerObjDescriptor& ElementDescriptor(const oxa::SerObjFieldDescriptor& entry)
{
    const oxa::SerObjDescriptor* descriptor = nullptr;
    oxa::CheckResult(Container(entry).GetElementDescriptor(&descriptor));
    return *descriptor;
}

std::uint32_t ElementSize(const oxa::SerObjFieldDescriptor& entry)
{
    std::uint32_t size = 0;
    oxa::CheckResult(Container(entry).GetElementSize(&size));
    return size;
}

std::uint32_t ElementCount(const oxa::SerObjFieldDescriptor& entry, const void* container)
{
    std::uint32_t count = 0;
    oxa::CheckResult(Container(entry).GetSize(container, &count));
    return count;
}

// The result points into the container itself, so a value written through it changes the record.
void* Element(const oxa::SerObjFieldDescriptor& entry, void* container, std::uint32_t index)
{
    void* element = nullptr;
    oxa::CheckResult(Container(entry).GetElement(container, index, &element));
    return element;
}

} // namespace wz::host::record_layout
