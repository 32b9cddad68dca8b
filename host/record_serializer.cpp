/*
 * Converts records to and from bytes by walking their descriptors. Writing goes from PutRecord
 * through PutField to PutValue, and reading mirrors it with TakeRecord, TakeField and TakeValue;
 * the record functions recurse through the field functions for nested, base and vector records.
 * Both directions work on a complete byte string in memory, which WriteAll hands to the blob or
 * ReadStoredRecord fetches from it. A change to one direction needs the same change in the other,
 * or stored records no longer read back.
 */
#include "host/record_serializer.h"

#include "host/record_layout.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace wz::host {

namespace {

namespace layout = record_layout;

// PutValue and TakeValue copy scalars without swapping bytes, so a big-endian host would break the
// stored format.
static_assert(std::endian::native == std::endian::little, "scalars are stored as they lie in memory");

constexpr std::uint32_t HeaderSize = 8;
// The least a stored record takes: its header.
constexpr std::uint32_t MinRecordSize = HeaderSize;

// Shifts make the byte order explicit: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value)
{
    const char bytes[] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                          static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, sizeof(bytes));
}

// Callers run CheckValueSize first. Without it an unknown code would have width 0 here and append
// nothing, and a wrong size would make the casts read past the member.
void PutValue(std::string& out, std::uint32_t typeCode, const void* value)
{
    if (typeCode == oxa::ser_type::String8) {
        const auto& text = *static_cast<const oxa::string8_t*>(value);
        PutU32(out, text.size());
        out.append(text.data(), text.size());
        return;
    }
    if (typeCode == oxa::ser_type::String16) {
        const auto& text = *static_cast<const oxa::string16_t*>(value);
        PutU32(out, text.size());
        for (const char16_t unit : text) {
            // Low byte first: the unit 0x20AC is stored as AC 20.
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>(unit >> 8));
        }
        return;
    }
    out.append(static_cast<const char*>(value), layout::ScalarWidth(typeCode));
}

void PutRecord(std::string& out, const void* record, const oxa::SerObjDescriptor& descriptor, std::uint32_t depth);

void PutField(std::string& out, const void* record, const oxa::SerObjFieldDescriptor& entry, std::uint32_t depth)
{
    const void* field = layout::FieldAddress(record, entry);
    // The container helpers take a mutable container; writing only reads through them.
    void* container = const_cast<void*>(field); // NOLINT(cppcoreguidelines-pro-type-const-cast)
    switch (entry.flags) {
    case oxa::ser_flags::Scalar:
        layout::CheckValueSize(entry.type, entry.size);
        PutValue(out, entry.type, field);
        return;
    case oxa::ser_flags::Vector:
    case oxa::ser_flags::FixedArray: {
        // The helper's own element size is checked, since PutValue casts each element pointer to
        // the type that the entry's code names.
        layout::CheckValueSize(entry.type, layout::ElementSize(entry));
        const std::uint32_t count = layout::ElementCount(entry, field);
        PutU32(out, count);
        for (std::uint32_t index = 0; index < count; ++index) {
            PutValue(out, entry.type, layout::Element(entry, container, index));
        }
        return;
    }
    case oxa::ser_flags::RecordVector: {
        const oxa::SerObjDescriptor& element = layout::ElementDescriptor(entry);
        const std::uint32_t count = layout::ElementCount(entry, field);
        PutU32(out, count);
        for (std::uint32_t index = 0; index < count; ++index) {
            PutRecord(out, layout::Element(entry, container, index), element, depth + 1);
        }
        return;
    }
    case oxa::ser_flags::Nested:
    case oxa::ser_flags::Base:
        PutRecord(out, field, layout::ReferredDescriptor(entry), depth + 1);
        return;
    default:
        layout::Require(false, oxa::result::NotSupported);
    }
}

// Writes the header with a length of 0, then the body, then puts the real length in place, because
// the size of the body is known only once its fields are written.
void PutRecord(std::string& out, const void* record, const oxa::SerObjDescriptor& descriptor, std::uint32_t depth)
{
    // The outermost record has depth 0, so 32 levels pass and the next one fails. This also ends
    // the recursion for a descriptor that refers back to itself.
    layout::Require(depth < layout::MaxDepth, oxa::result::InvalidArgument);
    PutU32(out, descriptor.typeId);
    // An offset rather than a pointer, since the string may move its memory as the body grows.
    const std::size_t lengthAt = out.size();
    PutU32(out, 0);
    layout::ForEachField(descriptor,
                         [&](const oxa::SerObjFieldDescriptor& entry) { PutField(out, record, entry, depth); });
    // The length leaves out the header. For a first record with one Uint32 field, lengthAt is 4
    // and the string ends at 12, so the length is 12 - 4 - 4 = 4.
    const std::size_t length = out.size() - lengthAt - sizeof(std::uint32_t);
    layout::Require(length <= std::numeric_limits<std::uint32_t>::max(), oxa::result::OutOfMemory);
    std::string patched;
    PutU32(patched, static_cast<std::uint32_t>(length));
    // Replaces four bytes by four, so the body behind them stays where it is.
    out.replace(lengthAt, patched.size(), patched);
}

// Reads stored bytes front to back; running past the end answers 0x80000046.
class Reader
{
public:
    Reader(const char* begin, std::size_t size) noexcept : m_cursor(begin), m_end(begin + size)
    {}

    std::size_t Remaining() const noexcept
    {
        return static_cast<std::size_t>(m_end - m_cursor);
    }

    const char* Take(std::size_t count)
    {
        // Compares the count with what is left before the cursor moves, so that no pointer past
        // the end is ever formed.
        layout::Require(count <= Remaining(), oxa::result::InvalidArgument);
        return std::exchange(m_cursor, m_cursor + count);
    }

    std::uint32_t TakeU32()
    {
        const char* bytes = Take(sizeof(std::uint32_t));
        std::uint32_t value = 0;
        // Goes from the last byte to the first, undoing PutU32: 04 03 02 01 becomes 0x01020304.
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
        for (std::size_t index = sizeof(std::uint32_t); index-- > 0;) {
            value = value << 8 | static_cast<unsigned char>(bytes[index]);
        }
        return value;
    }

    // A count of items of at least `itemSize` bytes each, which the data must be able to hold.
    std::uint32_t TakeCount(std::size_t itemSize)
    {
        const std::uint32_t count = TakeU32();
        // Dividing avoids the overflow that count * itemSize could have. With 20 bytes left and
        // items of 8, a count of 2 passes and 3 fails. Callers resize only after this test, so a
        // false count cannot ask for memory out of proportion to the data.
        layout::Require(count <= Remaining() / itemSize, oxa::result::InvalidArgument);
        return count;
    }

private:
    const char* m_cursor;
    const char* m_end;
};

// The counterpart of PutValue, with the same need for CheckValueSize beforehand: it writes through
// casts of the bare pointer.
void TakeValue(Reader& reader, std::uint32_t typeCode, void* value)
{
    if (typeCode == oxa::ser_type::String8) {
        const std::uint32_t count = reader.TakeCount(1);
        const char* text = reader.Take(count);
        static_cast<oxa::string8_t*>(value)->assign(text, text + count);
        return;
    }
    if (typeCode == oxa::ser_type::String16) {
        const std::uint32_t count = reader.TakeCount(2);
        // Widened before doubling, so that a large count does not wrap in 32 bits.
        const char* units = reader.Take(std::size_t{count} * 2);
        auto& text = *static_cast<oxa::string16_t*>(value);
        text.resize(count);
        for (std::uint32_t index = 0; index < count; ++index, units += 2) {
            const auto low = static_cast<unsigned char>(units[0]);
            const auto high = static_cast<unsigned char>(units[1]);
            // Both halves were made unsigned first; a negative low byte would otherwise set the
            // bits of the high one.
            text[index] = static_cast<char16_t>(high << 8 | low);
        }
        return;
    }
    // Read as a comparison instead of a copy, because a bool must not hold a byte other than 0 or
    // 1. Any nonzero byte becomes true.
    if (typeCode == oxa::ser_type::Bool) {
        *static_cast<bool*>(value) = *reader.Take(1) != 0;
        return;
    }
    const std::uint32_t width = layout::ScalarWidth(typeCode);
    // Stored scalars lie at any offset, so they are copied bytewise rather than read through a
    // typed pointer that might be misaligned.
    std::memcpy(value, reader.Take(width), width);
}

void TakeRecord(Reader& reader, void* record, const oxa::SerObjDescriptor& descriptor, std::uint32_t depth);

void TakeField(Reader& reader, void* record, const oxa::SerObjFieldDescriptor& entry, std::uint32_t depth)
{
    void* field = layout::FieldAddress(record, entry);
    switch (entry.flags) {
    case oxa::ser_flags::Scalar:
        layout::CheckValueSize(entry.type, entry.size);
        TakeValue(reader, entry.type, field);
        return;
    case oxa::ser_flags::Vector:
    case oxa::ser_flags::FixedArray: {
        layout::CheckValueSize(entry.type, layout::ElementSize(entry));
        // One byte is the least that a value of a known type takes, so this is only a rough limit;
        // each TakeValue still checks its exact need.
        const std::uint32_t count = reader.TakeCount(1);
        const oxa::result_t resized = layout::Container(entry).Resize(field, count);
        // A fixed array of another length than the stored one is data that does not fit.
        layout::Require(resized != oxa::result::Unexpected, oxa::result::InvalidArgument);
        oxa::CheckResult(resized);
        for (std::uint32_t index = 0; index < count; ++index) {
            TakeValue(reader, entry.type, layout::Element(entry, field, index));
        }
        return;
    }
    case oxa::ser_flags::RecordVector: {
        const oxa::SerObjDescriptor& element = layout::ElementDescriptor(entry);
        // Each stored record has at least its 8-byte header, which gives a closer limit: 100 bytes
        // left allow at most 12 records.
        const std::uint32_t count = reader.TakeCount(MinRecordSize);
        oxa::CheckResult(layout::Container(entry).Resize(field, count));
        for (std::uint32_t index = 0; index < count; ++index) {
            TakeRecord(reader, layout::Element(entry, field, index), element, depth + 1);
        }
        return;
    }
    case oxa::ser_flags::Nested:
    case oxa::ser_flags::Base:
        TakeRecord(reader, field, layout::ReferredDescriptor(entry), depth + 1);
        return;
    default:
        layout::Require(false, oxa::result::NotSupported);
    }
}

// Checks the header against the descriptor, then reads the fields through a second Reader that
// covers this body alone. The outer reader is already past the body by then, so a nested record
// cannot read into the fields that follow it.
void TakeRecord(Reader& reader, void* record, const oxa::SerObjDescriptor& descriptor, std::uint32_t depth)
{
    layout::Require(depth < layout::MaxDepth, oxa::result::InvalidArgument);
    layout::Require(reader.TakeU32() == descriptor.typeId, oxa::result::InvalidArgument);
    const std::uint32_t length = reader.TakeU32();
    Reader body(reader.Take(length), length);
    layout::ForEachField(descriptor,
                         [&](const oxa::SerObjFieldDescriptor& entry) { TakeField(body, record, entry, depth); });
    // Bytes left over mean that the record was stored with another layout, for example with one
    // more field at its end.
    layout::Require(body.Remaining() == 0, oxa::result::InvalidArgument);
}

// A default record of the descriptor's type in memory of this host, destroyed with it.
class ScratchRecord
{
public:
    explicit ScratchRecord(const oxa::SerObjDescriptor& descriptor)
        : m_descriptor(descriptor), m_memory(::operator new(descriptor.size, Alignment))
    {
        // When Construct fails, the memory is freed here before the exception leaves, because a
        // destructor does not run for an object whose constructor throws.
        const oxa::result_t constructed = m_descriptor.operations->Construct(m_memory, nullptr);
        if (oxa::Failed(constructed)) {
            ::operator delete(m_memory, Alignment);
            oxa::CheckResult(constructed);
        }
    }
    ScratchRecord(const ScratchRecord&) = delete;
    ScratchRecord& operator=(const ScratchRecord&) = delete;
    ~ScratchRecord()
    {
        m_descriptor.operations->Destroy(m_memory);
        ::operator delete(m_memory, Alignment);
    }

    void* Get() const noexcept
    {
        return m_memory;
    }

private:
    // Enough for types without extended alignment. The same value must go to operator new and to
    // operator delete.
    static constexpr std::align_val_t Alignment{alignof(std::max_align_t)};

    // Held by reference, so the descriptor must outlive this object, whose destructor still calls
    // its operations.
    const oxa::SerObjDescriptor& m_descriptor;
    void* m_memory;
};

// Asks again until everything has come, since one Read may deliver less than it was asked for.
void ReadExactly(oxa::IIO& blob, char* buffer, std::uint32_t count)
{
    while (count > 0) {
        std::uint32_t done = 0;
        oxa::CheckResult(blob.Read(buffer, count, &done));
        // A successful Read of no bytes means that the data ends too early; without this test the
        // loop would not end.
        layout::Require(done != 0, oxa::result::InvalidArgument);
        buffer += done;
        count -= done;
    }
}

void WriteAll(oxa::IIO& blob, const std::string& bytes)
{
    const char* cursor = bytes.data();
    std::size_t rest = bytes.size();
    while (rest > 0) {
        // Write takes a 32-bit count, but a body of the greatest length plus its 8-byte header is
        // longer than that, and so goes out in at least two calls.
        const auto count =
            static_cast<std::uint32_t>(std::min<std::size_t>(rest, std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t done = 0;
        oxa::CheckResult(blob.Write(cursor, count, &done));
        // No progress is the blob's failure and not one of the data, hence another code than in
        // ReadExactly.
        layout::Require(done != 0, oxa::result::UnspecifiedError);
        cursor += done;
        rest -= done;
    }
}

// The stored form of the record at the blob's position, header included.
std::string ReadStoredRecord(oxa::IIO& blob)
{
    std::string bytes(HeaderSize, '\0');
    ReadExactly(blob, bytes.data(), HeaderSize);
    Reader header(bytes.data(), bytes.size());
    // Only skips the type ID; TakeRecord compares it when the same bytes are decoded.
    header.TakeU32();
    const std::uint32_t length = header.TakeU32();

    std::uint64_t position = 0;
    std::uint64_t size = 0;
    oxa::CheckResult(blob.GetPosition(&position));
    oxa::CheckResult(blob.GetSize(&size));
    // The stored length is checked before memory is taken for it. The position now lies behind the
    // header: at 40 in a blob of 100 bytes, up to 60 are accepted. Testing position <= size first
    // keeps the unsigned subtraction from wrapping.
    layout::Require(position <= size && length <= size - position, oxa::result::InvalidArgument);
    bytes.resize(HeaderSize + std::size_t{length});
    ReadExactly(blob, bytes.data() + HeaderSize, length);
    return bytes;
}

// Asked for the outermost descriptor alone. Nested ones get their field table checked by
// ForEachField, and their operations are not called here.
bool Usable(const oxa::SerObjDescriptor* descriptor) noexcept
{
    return descriptor != nullptr && descriptor->fields != nullptr && descriptor->operations != nullptr;
}

class RecordSerializer : public storage::ISerializer, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::ISerializer>;

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t WriteRecord(oxa::IIO* blob, const void* record,
                              const oxa::SerObjDescriptor* descriptor) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            layout::Require(blob != nullptr && record != nullptr && Usable(descriptor), oxa::result::InvalidArgument);
            std::string bytes;
            // The whole record is built before the first write, so a descriptor that fails halfway
            // leaves the blob untouched. A failing Write can still leave part of the record
            // behind.
            PutRecord(bytes, record, *descriptor, 0);
            WriteAll(*blob, bytes);
        });
    }

    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t ReadRecord(oxa::IIO* blob, void* const* record,
                             const oxa::SerObjDescriptor* descriptor) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // The record comes as a pointer to its pointer, so both levels are tested.
            layout::Require(blob != nullptr && record != nullptr && *record != nullptr && Usable(descriptor),
                            oxa::result::InvalidArgument);
            const std::string bytes = ReadStoredRecord(*blob);
            const ScratchRecord scratch(*descriptor);
            Reader reader(bytes.data(), bytes.size());
            TakeRecord(reader, scratch.Get(), *descriptor, 0);
            // Everything before this fills only the scratch record. Assign comes last as the one
            // step that touches the caller's record, so earlier failures cannot leave it half
            // filled.
            oxa::CheckResult(descriptor->operations->Assign(scratch.Get(), *record));
        });
    }
};

} // namespace

oxa::objptr_t<storage::ISerializer> CreateRecordSerializer()
{
    return oxa::CreateObject<storage::ISerializer, RecordSerializer>(nullptr);
}

} // namespace wz::host
