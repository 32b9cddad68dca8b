// The drovan root: the host's object through which the module reaches the drovan framework. It
// is the host's and outlives the module, which keeps its address for good and never releases it.
// At its address it offers IDrovanRoot, at the next interface (address + 4 on 32-bit) the heap
// that every drovan string, list and structure member lives on. Any thread may call it.
//
// The module keeps one root for the whole binary, set by InitializeGlobalRoot from the host's
// IDrovanRootProvider. The functions at the end reach it; without a root they fail with
// error::NoRoot and free nothing.
#pragma once

#include "drovan/types.h"
#include "oxa/object.h"

#include <cstdint>
#include <source_location>

namespace drovan {

struct cSerializable;

// How the host builds and tears down a structure of one type in memory it hands over.
struct IDrovanTypeOperations
{
    // Slot 0: builds a default object of the type in `memory`.
    virtual error_t Construct(void* memory, std::uint32_t reserved) noexcept = 0;
    virtual void Reserved1() noexcept = 0;
    // Slot 2: destroys the object in `object`, leaving its memory.
    virtual error_t Destruct(cSerializable* object) noexcept = 0;
};

#pragma pack(push, 4)

// The host's record of a registered structure type. The module reads only its operations.
struct DrovanTypeRecord
{
    std::uint32_t hostWords[4];
    IDrovanTypeOperations* operations;
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(DrovanTypeRecord) == 20);
#endif

struct IDrovanRoot
{
    virtual void Reserved0() noexcept = 0;
    virtual void Reserved1() noexcept = 0;
    virtual void Reserved2() noexcept = 0;
    virtual void Reserved3() noexcept = 0;
    virtual void Reserved4() noexcept = 0;
    virtual void Reserved5() noexcept = 0;
    virtual void Reserved6() noexcept = 0;
    virtual void Reserved7() noexcept = 0;
    virtual void Reserved8() noexcept = 0;
    virtual void Reserved9() noexcept = 0;
    virtual void Reserved10() noexcept = 0;
    virtual void Reserved11() noexcept = 0;
    virtual void Reserved12() noexcept = 0;
    virtual void Reserved13() noexcept = 0;
    // Slot 14: the routine `routineId` that the drovan module `moduleNumber` exports.
    virtual error_t ResolveExport(void** routine, std::uint32_t moduleNumber, std::uint32_t routineId,
                                  std::uint32_t reserved) noexcept = 0;
    virtual void Reserved15() noexcept = 0;
    virtual void Reserved16() noexcept = 0;
    virtual void Reserved17() noexcept = 0;
    virtual void Reserved18() noexcept = 0;
    virtual void Reserved19() noexcept = 0;
    virtual void Reserved20() noexcept = 0;
    virtual void Reserved21() noexcept = 0;
    virtual void Reserved22() noexcept = 0;
    virtual void Reserved23() noexcept = 0;
    virtual void Reserved24() noexcept = 0;
    virtual void Reserved25() noexcept = 0;
    virtual void Reserved26() noexcept = 0;
    virtual void Reserved27() noexcept = 0;
    virtual void Reserved28() noexcept = 0;
    // Slot 29: the record of the registered type `typeId`; null when the type is unknown.
    virtual error_t FindType(const DrovanTypeRecord** record, type_id_t typeId) noexcept = 0;
    // Slot 30: a new default object of type `typeId` on the heap.
    virtual error_t CreateObject(type_id_t typeId, cSerializable** object) noexcept = 0;
    // Slot 31: destroys and frees an object that the root made.
    virtual error_t FreeObject(cSerializable* object) noexcept = 0;
    // Slot 32: makes `*object` a copy of `source`, creating it when `*object` is null.
    virtual error_t CopyObject(cSerializable** object, const cSerializable* source) noexcept = 0;

protected:
    ~IDrovanRoot() = default;
};

struct IDrovanHeap
{
    virtual void Reserved0() noexcept = 0;
    virtual void Reserved1() noexcept = 0;
    virtual void Reserved2() noexcept = 0;
    virtual void Reserved3() noexcept = 0;
    virtual void Reserved4() noexcept = 0;
    virtual void Reserved5() noexcept = 0;
    virtual void Reserved6() noexcept = 0;
    virtual void Reserved7() noexcept = 0;
    virtual void Reserved8() noexcept = 0;
    virtual void Reserved9() noexcept = 0;
    virtual void Reserved10() noexcept = 0;
    virtual void Reserved11() noexcept = 0;
    virtual void Reserved12() noexcept = 0;
    virtual void Reserved13() noexcept = 0;
    virtual void Reserved14() noexcept = 0;
    virtual void Reserved15() noexcept = 0;
    virtual void Reserved16() noexcept = 0;
    virtual void Reserved17() noexcept = 0;
    virtual void Reserved18() noexcept = 0;
    virtual void Reserved19() noexcept = 0;
    virtual void Reserved20() noexcept = 0;
    virtual void Reserved21() noexcept = 0;
    virtual void Reserved22() noexcept = 0;
    virtual void Reserved23() noexcept = 0;
    virtual void Reserved24() noexcept = 0;
    virtual void Reserved25() noexcept = 0;
    virtual void Reserved26() noexcept = 0;
    virtual void Reserved27() noexcept = 0;
    virtual void Reserved28() noexcept = 0;
    virtual void Reserved29() noexcept = 0;
    virtual void Reserved30() noexcept = 0;
    virtual void Reserved31() noexcept = 0;
    virtual void Reserved32() noexcept = 0;
    virtual void Reserved33() noexcept = 0;
    virtual void Reserved34() noexcept = 0;
    virtual void Reserved35() noexcept = 0;
    virtual void Reserved36() noexcept = 0;
    virtual void Reserved37() noexcept = 0;
    virtual void Reserved38() noexcept = 0;
    virtual void Reserved39() noexcept = 0;
    virtual void Reserved40() noexcept = 0;
    virtual void Reserved41() noexcept = 0;
    virtual void Reserved42() noexcept = 0;
    virtual void Reserved43() noexcept = 0;
    virtual void Reserved44() noexcept = 0;
    virtual void Reserved45() noexcept = 0;
    virtual void Reserved46() noexcept = 0;
    virtual void Reserved47() noexcept = 0;
    virtual void Reserved48() noexcept = 0;
    virtual void Reserved49() noexcept = 0;
    virtual void Reserved50() noexcept = 0;
    virtual void Reserved51() noexcept = 0;
    // Slot 52: a block of `size` bytes.
    virtual error_t Alloc(void** block, std::uint32_t size) noexcept = 0;
    // Slot 53: `old` (may be null) grown or shrunk to `size` bytes, its contents kept; on failure
    // `old` stays valid.
    virtual error_t Realloc(void** block, void* old, std::uint32_t size) noexcept = 0;
    // Slot 54: gives a block back.
    virtual error_t Free(void* block) noexcept = 0;

protected:
    ~IDrovanHeap() = default;
};

// The root object as the host hands it out.
struct cRoot : IDrovanRoot, IDrovanHeap
{
protected:
    ~cRoot() = default;
};

// The host's service that hands out the root.
struct IDrovanRootProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEF9425BB;

    // Slot 3: the process's drovan root, in `root`.
    virtual oxa::result_t GetRoot(cRoot** root) noexcept = 0;
};

// The root that this binary's drovan structures use, or null before the first
// InitializeGlobalRoot.
cRoot* GlobalRoot() noexcept;

// The heap operations of the global root.
error_t HeapAlloc(void** block, std::uint32_t size) noexcept;
error_t HeapRealloc(void** block, void* old, std::uint32_t size) noexcept;
// Without a root the block is not freed.
void HeapFree(void* block) noexcept;

// Throws the framework's exception for the drovan failure `code` (a copy that could not be made),
// carrying the module's result code for it.
[[noreturn]] void ThrowFailure(error_t code, std::source_location where = std::source_location::current());

} // namespace drovan
