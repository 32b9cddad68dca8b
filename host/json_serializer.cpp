/*
 * Writes a record as JSON by walking the descriptor that tells where its fields lie and what they
 * hold. PrintRecord puts the braces, PrintMembers visits the fields, and PrintField writes the key
 * and then a value, an array or, through PrintRecord again, a nested record. A failing writer call
 * or layout check ends the whole walk, and Serialize answers the failure; tokens written until
 * then stay with the writer.
 */
#include "host/json_serializer.h"

#include "host/json_writer.h"
#include "host/record_layout.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"

#include <cstdint>
#include <cstring>

namespace wz::host {

namespace {

namespace layout = record_layout;

// Copies the bytes instead of casting the pointer, so the value needs no alignment and no aliasing
// rule is broken. T must be trivially copyable.
template <class T>
T Load(const void* value) noexcept
{
    T loaded{};
    std::memcpy(&loaded, value, sizeof(T));
    return loaded;
}

void PrintValue(IJsonTokenWriter& writer, std::uint32_t typeCode, const void* value)
{
    switch (typeCode) {
    case oxa::ser_type::String8:
        oxa::CheckResult(writer.String(static_cast<const oxa::string8_t*>(value)->view()));
        return;
    case oxa::ser_type::String16:
        oxa::CheckResult(writer.String(static_cast<const oxa::string16_t*>(value)->view()));
        return;
    // Read as a byte, since a bool holding anything but 0 or 1 is undefined in C++; a stored 2
    // prints as true.
    case oxa::ser_type::Bool:
        oxa::CheckResult(writer.Bool(Load<std::uint8_t>(value) != 0));
        return;
    case oxa::ser_type::Double:
        oxa::CheckResult(writer.Double(Load<double>(value)));
        return;
    case oxa::ser_type::Uint8:
        oxa::CheckResult(writer.Unsigned(Load<std::uint8_t>(value)));
        return;
    case oxa::ser_type::Int16:
        oxa::CheckResult(writer.Unsigned(Load<std::uint16_t>(value)));
        return;
    case oxa::ser_type::Uint32:
        oxa::CheckResult(writer.Unsigned(Load<std::uint32_t>(value)));
        return;
    // Every type code without a case of its own is read as eight bytes, which is why PrintField
    // has type and size checked before it comes here.
    default:
        oxa::CheckResult(writer.Unsigned(Load<std::uint64_t>(value)));
        return;
    }
}

void PrintRecord(IJsonTokenWriter& writer, const void* record, const oxa::SerObjDescriptor& descriptor,
                 std::uint32_t depth);

// A name is required only of fields that print a key. PrintField does not call this for a base,
// which may therefore be unnamed.
void PrintKey(IJsonTokenWriter& writer, const oxa::SerObjFieldDescriptor& entry)
{
    layout::Require(entry.name != nullptr, oxa::result::InvalidArgument);
    oxa::CheckResult(writer.Key(entry.name));
}

void PrintMembers(IJsonTokenWriter& writer, const void* record, const oxa::SerObjDescriptor& descriptor,
                  std::uint32_t depth);

// In each case that prints a key, the field's layout is checked before the key is written, so a
// field refused by those checks leaves no key without a value.
void PrintField(IJsonTokenWriter& writer, const void* record, const oxa::SerObjFieldDescriptor& entry,
                std::uint32_t depth)
{
    const void* field = layout::FieldAddress(record, entry);
    // The container helpers take a mutable container; printing only reads through them.
    void* container = const_cast<void*>(field); // NOLINT(cppcoreguidelines-pro-type-const-cast)
    switch (entry.flags) {
    case oxa::ser_flags::Scalar:
        layout::CheckValueSize(entry.type, entry.size);
        PrintKey(writer, entry);
        PrintValue(writer, entry.type, field);
        return;
    case oxa::ser_flags::Vector:
    case oxa::ser_flags::FixedArray: {
        layout::CheckValueSize(entry.type, layout::ElementSize(entry));
        // An empty container has count 0 and still prints its key with an empty array.
        const std::uint32_t count = layout::ElementCount(entry, field);
        PrintKey(writer, entry);
        oxa::CheckResult(writer.BeginArray());
        for (std::uint32_t index = 0; index < count; ++index) {
            PrintValue(writer, entry.type, layout::Element(entry, container, index));
        }
        oxa::CheckResult(writer.EndArray());
        return;
    }
    case oxa::ser_flags::RecordVector: {
        const oxa::SerObjDescriptor& element = layout::ElementDescriptor(entry);
        const std::uint32_t count = layout::ElementCount(entry, field);
        PrintKey(writer, entry);
        oxa::CheckResult(writer.BeginArray());
        for (std::uint32_t index = 0; index < count; ++index) {
            // Every element gets the same depth + 1: depth counts levels, so a long array of flat
            // records does not come nearer to the limit.
            PrintRecord(writer, layout::Element(entry, container, index), element, depth + 1);
        }
        oxa::CheckResult(writer.EndArray());
        return;
    }
    case oxa::ser_flags::Nested: {
        const oxa::SerObjDescriptor& nested = layout::ReferredDescriptor(entry);
        PrintKey(writer, entry);
        PrintRecord(writer, field, nested, depth + 1);
        return;
    }
    // A base's fields go straight into the object that is already open, with no key or braces: a
    // base with a and a derived record with b give {"a":1,"b":2}. It still counts as a level, so a
    // chain of bases is bounded too.
    case oxa::ser_flags::Base:
        PrintMembers(writer, field, layout::ReferredDescriptor(entry), depth + 1);
        return;
    // An unknown kind of field fails the whole record rather than being left out unnoticed.
    default:
        layout::Require(false, oxa::result::NotSupported);
    }
}

void PrintMembers(IJsonTokenWriter& writer, const void* record, const oxa::SerObjDescriptor& descriptor,
                  std::uint32_t depth)
{
    // Descriptors can refer to each other in a circle, and this limit ends the recursion before
    // the stack does. The outermost record has depth 0, so levels 0 to MaxDepth - 1 are printed.
    layout::Require(depth < layout::MaxDepth, oxa::result::InvalidArgument);
    layout::ForEachField(descriptor,
                         [&](const oxa::SerObjFieldDescriptor& entry) { PrintField(writer, record, entry, depth); });
}

void PrintRecord(IJsonTokenWriter& writer, const void* record, const oxa::SerObjDescriptor& descriptor,
                 std::uint32_t depth)
{
    oxa::CheckResult(writer.BeginObject());
    PrintMembers(writer, record, descriptor, depth);
    oxa::CheckResult(writer.EndObject());
}

class JsonSerializer : public oxa::IJsonSerializer, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IJsonSerializer>;

    oxa::result_t Serialize(const oxa::SerObjView* record, oxa::IJsonWriter* writer, std::uint32_t /*reserved1*/,
                            std::uint32_t /*reserved2*/) noexcept override
    {
        if (record == nullptr || record->object == nullptr || record->descriptor == nullptr || writer == nullptr) {
            return oxa::result::InvalidArgument;
        }
        oxa::objptr_t<IJsonTokenWriter> tokens;
        // The public writer interface is only the way in; the tokens go through IJsonTokenWriter,
        // so a writer that does not offer it is refused with its own answer before anything is
        // written.
        if (const oxa::result_t found = writer->QueryInterface(IJsonTokenWriter::Iid, tokens.ReceiveObject());
            oxa::Failed(found)) {
            // After a failed query no reference was handed over, so the pointer is dropped without
            // a release.
            tokens.Detach();
            return found;
        }
        return oxa::AtBoundarySilently([&] { PrintRecord(*tokens, record->object, *record->descriptor, 0); });
    }
};

} // namespace

oxa::objptr_t<oxa::IJsonSerializer> CreateJsonSerializer()
{
    return oxa::CreateObject<oxa::IJsonSerializer, JsonSerializer>(nullptr);
}

} // namespace wz::host
