// Owned object pointers: a member that holds a structure the drovan root made, and frees it
// through the root with its holder. OwnedObject takes a copy of any type; OwnedTypedObject<Id>
// holds only objects based on type Id and copies into an object of exactly that type.
#pragma once

#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/types.h"

#include <cstdint>

namespace drovan {

// With a null `source`: frees the slot's object and stores null. Otherwise frees an object of
// another type ID than the source's first, then CopyObject(slot, source) at the root.
error_t AssignDrovanObjectPtr(cSerializable*& slot, const cSerializable* source) noexcept;
// A source not based on `typeId` answers error::InvalidArgument and leaves the slot alone. An
// empty slot is filled by CreateObject(typeId); then the slot's object takes Assign(source, 0, 0).
error_t AssignTypedObject(cSerializable*& slot, const cSerializable* source, type_id_t typeId) noexcept;
// Frees the slot's object through the root, when there is one, and stores null.
void FreeDrovanObject(cSerializable*& slot) noexcept;

#pragma pack(push, 4)

struct OwnedObject
{
    cSerializable* object = nullptr;

    OwnedObject() noexcept = default;
    // Throws the root's failure when the copy cannot be made.
    OwnedObject(const OwnedObject& other);
    OwnedObject(OwnedObject&& other) noexcept;
    OwnedObject& operator=(const OwnedObject&) = delete;
    OwnedObject& operator=(OwnedObject&&) = delete;
    ~OwnedObject();

    error_t Assign(const OwnedObject& source) noexcept;
};

template <type_id_t Id>
struct OwnedTypedObject
{
    cSerializable* object = nullptr;

    OwnedTypedObject() noexcept = default;
    OwnedTypedObject(const OwnedTypedObject& other)
    {
        if (const error_t code = Assign(other); Failed(code)) {
            // The object may have been made before its copy failed; no destructor will free it.
            Free();
            ThrowFailure(code);
        }
    }
    OwnedTypedObject(OwnedTypedObject&& other) noexcept : object(other.object)
    {
        other.object = nullptr;
    }
    OwnedTypedObject& operator=(const OwnedTypedObject&) = delete;
    OwnedTypedObject& operator=(OwnedTypedObject&&) = delete;
    ~OwnedTypedObject()
    {
        Free();
    }

    // A null source frees the object. A source of another family is left out: the slot keeps
    // what it held and the copy goes on, since lists of such pointers may hold the host's
    // objects of any type.
    error_t Assign(const OwnedTypedObject& source) noexcept
    {
        if (source.object == nullptr) {
            Free();
            return error::Ok;
        }
        // In a structure packed to 4 the pointer may not be aligned for a reference to it
        // (64-bit builds), so the free functions work on a copy.
        cSerializable* slot = object;
        const error_t code = AssignTypedObject(slot, source.object, Id);
        object = slot;
        return code == error::InvalidArgument ? error::Ok : code;
    }

private:
    void Free() noexcept
    {
        cSerializable* slot = object;
        FreeDrovanObject(slot);
        object = nullptr;
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(OwnedObject) == 4);
static_assert(sizeof(OwnedTypedObject<AnyTypeId>) == 4);
#endif

} // namespace drovan
