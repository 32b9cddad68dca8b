// Serializable records: plain structures that the module hands to host services (which copy,
// store, send or print them) together with a static description of their layout. A host service
// needs nothing but the descriptor to create, copy, destroy or walk a record.
//
// Every record type has one process-wide descriptor, reached through its descriptor cell: a
// pointer that holds the descriptor's address, constant before any component is created. Layouts
// are shared with the host: on 32-bit x86 every word below is 32 bits.
#pragma once

#include "oxa/allocator.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <cstdint>
#include <new>
#include <utility>

namespace oxa {

using type_id_t = std::uint32_t;

// The type code of a field's value.
namespace ser_type {
inline constexpr std::uint32_t Uint8 = 0x0F;
inline constexpr std::uint32_t Int16 = 0x11;
inline constexpr std::uint32_t Uint32 = 0x12;
inline constexpr std::uint32_t Int64 = 0x13;
inline constexpr std::uint32_t Double = 0x20;
inline constexpr std::uint32_t String8 = 0x21;
inline constexpr std::uint32_t Bool = 0x26;
// A 64-bit framework date-time value: 100-ns ticks since 1601-01-01 UTC.
inline constexpr std::uint32_t DateTime = 0x27;
inline constexpr std::uint32_t String16 = 0x40;
} // namespace ser_type

// What kind of field an entry describes.
namespace ser_flags {
inline constexpr std::uint32_t Scalar = 0;
inline constexpr std::uint32_t Vector = 0x2000;
inline constexpr std::uint32_t FixedArray = 0x4000;
inline constexpr std::uint32_t RecordVector = 0x12000;
inline constexpr std::uint32_t Nested = 0x20010000;
inline constexpr std::uint32_t Base = 0x20040080;
// The entry that ends a field table.
inline constexpr std::uint32_t End = 0xFFFFFFFF;
} // namespace ser_flags

struct SerObjDescriptor;

// The per-type operations of a record. Stateless; any thread.
class SerObjDescriptorHelper
{
public:
    // Builds a record at `place`: a copy of `source`, or a default record when `source` is null.
    // Null `place` does nothing. Answers 0x80000041 when the copy runs out of memory.
    virtual result_t Construct(void* place, const void* source) const noexcept = 0;
    // A new record in memory of `allocator`, or of the process heap when it is null (Construct as
    // above); null when that fails.
    virtual void* Create(const void* source, IAllocator* allocator) const noexcept = 0;
    // Runs the record's destructor in place; frees nothing.
    virtual void Destroy(void* object) const noexcept = 0;
    // Copy-assigns every member; 0x80000041 when memory runs out.
    virtual result_t Assign(const void* source, void* destination) const noexcept = 0;
    // A yes/no query of the host's; no record type of the module answers yes.
    virtual bool Reserved4() const noexcept = 0;

protected:
    ~SerObjDescriptorHelper() = default;
};

// The operations of one container type (a vector or a fixed array). Misuse answers a code:
// 0x80000046 for a null container or out argument or an index not below the count, 0x80000040 for
// a fixed array resized to another length, 0x8000004C for an element type without a descriptor.
class SerVectorHelper
{
public:
    virtual result_t Resize(void* container, std::uint32_t count) const noexcept = 0;
    virtual result_t GetSize(const void* container, std::uint32_t* count) const noexcept = 0;
    virtual result_t GetElement(void* container, std::uint32_t index, void** address) const noexcept = 0;
    virtual result_t GetElementDescriptor(const SerObjDescriptor** descriptor) const noexcept = 0;
    virtual result_t GetElementSize(std::uint32_t* size) const noexcept = 0;

protected:
    ~SerVectorHelper() = default;
};

// The type of a nested or base record member.
struct SerObjTypeRef
{
    std::uint32_t kind = 2;
    std::uint32_t reserved1 = 0;
    std::uint32_t flags = 0;
    std::uint32_t reserved3 = 0;
    std::uint32_t size = 0;
    std::uint32_t reserved5 = 0;
    const SerObjDescriptor* const* descriptorCell = nullptr;
    std::uint32_t reserved7 = 0;
};

struct SerObjFieldDescriptor
{
    // A type code, or the type ID of a nested record, a base record or the records of a vector.
    std::uint32_t type = 0;
    // lowerCamelCase; null for a base entry.
    const char* name = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t offset = 0;
    // The value's width, the size of a string or vector object, or of a whole fixed array; 0 for
    // nested and base entries.
    std::uint32_t size = 0;
    std::uint32_t reserved5 = 0;
    std::uint32_t reserved6 = 0;
    // The container helper of a vector or fixed array; the type reference of a nested or base
    // entry; null otherwise.
    union
    {
        const SerVectorHelper* container;
        const SerObjTypeRef* typeRef;
        const void* none = nullptr;
    };
    std::uint32_t reserved8 = 0;
};

struct SerObjDescriptor
{
    type_id_t typeId;
    // The serialized name, without namespace; it may differ from the structure's own name.
    const char* typeName;
    std::uint32_t size;
    // Ends with an entry whose flags are ser_flags::End.
    const SerObjFieldDescriptor* fields;
    const SerObjDescriptorHelper* operations;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(SerObjDescriptor) == 20);
static_assert(sizeof(SerObjFieldDescriptor) == 36);
static_assert(sizeof(SerObjTypeRef) == 32);
#endif

// A described record that a host service reads but does not own.
struct SerObjView
{
    const void* object = nullptr;
    const SerObjDescriptor* descriptor = nullptr;
    IAllocator* allocator = nullptr;
};

// An owning holder of one described record: its own copy, made through the descriptor in memory
// of the allocator, destroyed and freed the same way. Moving hands the record over. One thread at
// a time.
class SerObjHolder
{
public:
    SerObjHolder() noexcept = default;
    SerObjHolder(SerObjHolder&& other) noexcept;
    SerObjHolder& operator=(SerObjHolder&& other) noexcept;
    SerObjHolder(const SerObjHolder&) = delete;
    SerObjHolder& operator=(const SerObjHolder&) = delete;
    ~SerObjHolder();

    // Replaces the record by a copy of `source`; std::bad_alloc when the copy cannot be made,
    // leaving the holder as it was.
    void CopyFrom(const void* source, const SerObjDescriptor* descriptor, IAllocator* allocator);
    // A copy of the record of `source` (with `allocator`, or the source's when null); an empty
    // source empties this holder, keeping its descriptor and allocator.
    void Assign(const SerObjHolder& source, IAllocator* allocator = nullptr);
    void Assign(const SerObjView& source, IAllocator* allocator = nullptr);
    // Destroys and frees the record; the descriptor and the allocator stay.
    void Clear() noexcept;

    void* Object() const noexcept
    {
        return m_object;
    }
    const SerObjDescriptor* Descriptor() const noexcept
    {
        return m_descriptor;
    }
    IAllocator* AllocatorService() const noexcept
    {
        return m_allocator.Get();
    }
    SerObjView View() const noexcept
    {
        return {m_object, m_descriptor, m_allocator.Get()};
    }

private:
    void* m_object = nullptr;
    const SerObjDescriptor* m_descriptor = nullptr;
    objptr_t<IAllocator> m_allocator;
};

} // namespace oxa

// Definitions.

namespace oxa {

inline SerObjHolder::SerObjHolder(SerObjHolder&& other) noexcept
    : m_object(std::exchange(other.m_object, nullptr)),
      m_descriptor(other.m_descriptor),
      m_allocator(std::move(other.m_allocator))
{}

inline SerObjHolder& SerObjHolder::operator=(SerObjHolder&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    Clear();
    m_object = std::exchange(other.m_object, nullptr);
    m_descriptor = other.m_descriptor;
    m_allocator = std::move(other.m_allocator);
    return *this;
}

inline SerObjHolder::~SerObjHolder()
{
    Clear();
}

inline void SerObjHolder::CopyFrom(const void* source, const SerObjDescriptor* descriptor, IAllocator* allocator)
{
    void* copy = descriptor->operations->Create(source, allocator);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    Clear();
    m_object = copy;
    m_descriptor = descriptor;
    m_allocator = allocator;
}

inline void SerObjHolder::Assign(const SerObjHolder& source, IAllocator* allocator)
{
    Assign(source.View(), allocator);
}

inline void SerObjHolder::Assign(const SerObjView& source, IAllocator* allocator)
{
    if (source.object == nullptr) {
        Clear();
        return;
    }
    CopyFrom(source.object, source.descriptor, allocator != nullptr ? allocator : source.allocator);
}

inline void SerObjHolder::Clear() noexcept
{
    void* object = std::exchange(m_object, nullptr);
    if (object == nullptr) {
        return;
    }
    m_descriptor->operations->Destroy(object);
    FreeMemory(m_allocator.Get(), object);
}

} // namespace oxa
