// The host's JSON services, with which a component prints a described record into a trace:
// descriptors by type ID, JSON writers over a stream, and the serializer that walks a record.
// Any thread.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/serialization.h"

#include <cstdint>

namespace oxa {

struct ISerObjDescriptorRegistry : IObject
{
    static constexpr iid_t Iid = 0xFE7DA4E6;

    // Slot 3: the descriptor of the record type `typeId`; 0x8000004C for a type it does not know.
    virtual result_t GetDescriptor(type_id_t typeId, const SerObjDescriptor** descriptor) noexcept = 0;
};

struct JsonWriterOptions
{
    std::uint32_t version;
    // Blanks per level of nesting.
    std::uint32_t indent;
    // Non-zero: one member per line.
    std::uint8_t multiline;
    // Non-zero: characters above U+007F as \u escapes.
    std::uint8_t asciiOnly;
};

// Handed over directly by its factory: it is never looked up.
struct IJsonWriter : IObject
{
    virtual result_t Reserved3() noexcept = 0;
    virtual result_t Reserved4() noexcept = 0;
    virtual result_t Reserved5() noexcept = 0;
    virtual result_t Reserved6() noexcept = 0;
    virtual result_t Reserved7() noexcept = 0;
    virtual result_t Reserved8() noexcept = 0;
    virtual result_t Reserved9() noexcept = 0;
    virtual result_t Reserved10() noexcept = 0;
    virtual result_t Reserved11() noexcept = 0;
    virtual result_t Reserved12() noexcept = 0;
    virtual result_t Reserved13() noexcept = 0;
    virtual result_t Reserved14() noexcept = 0;
    // Slot 15: writes what is pending; the text in the stream is then whole.
    virtual result_t Complete() noexcept = 0;
};

struct IJsonWriterFactory : IObject
{
    static constexpr iid_t Iid = 0x2D52630A;

    // Slot 3: a writer that writes into `stream` from its position on.
    virtual result_t CreateWriter(IIO* stream, const JsonWriterOptions* options, IJsonWriter** writer) noexcept = 0;
};

struct IJsonSerializer : IObject
{
    static constexpr iid_t Iid = 0x7CC64BFF;

    // Slot 3: writes the record as one JSON object, its field names as keys. The two words are 0.
    virtual result_t Serialize(const SerObjView* record, IJsonWriter* writer, std::uint32_t reserved1,
                               std::uint32_t reserved2) noexcept = 0;
};

} // namespace oxa
