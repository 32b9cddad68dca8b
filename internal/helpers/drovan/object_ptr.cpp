#include "drovan/object_ptr.h"

#include "drovan/root.h"

namespace drovan {

error_t AssignDrovanObjectPtr(cSerializable*& slot, const cSerializable* source) noexcept
{
    if (source == nullptr) {
        FreeDrovanObject(slot);
        return error::Ok;
    }
    cRoot* const root = GlobalRoot();
    if (root == nullptr) {
        return error::NoRoot;
    }
    // The root copies into an object of the source's own type only.
    if (slot != nullptr && slot->GetTypeId() != source->GetTypeId()) {
        FreeDrovanObject(slot);
    }
    return root->CopyObject(&slot, source);
}

error_t AssignTypedObject(cSerializable*& slot, const cSerializable* source, type_id_t typeId) noexcept
{
    if (source == nullptr || !source->IsBasedOn(typeId)) {
        return error::InvalidArgument;
    }
    if (slot == nullptr) {
        cRoot* const root = GlobalRoot();
        if (root == nullptr) {
            return error::NoRoot;
        }
        cSerializable* created = nullptr;
        if (const error_t code = root->CreateObject(typeId, &created); Failed(code)) {
            return code;
        }
        if (created == nullptr) {
            return error::OutOfMemory;
        }
        slot = created;
    }
    return slot->Assign(source, false, false);
}

void FreeDrovanObject(cSerializable*& slot) noexcept
{
    if (cRoot* const root = GlobalRoot(); slot != nullptr && root != nullptr) {
        root->FreeObject(slot);
    }
    slot = nullptr;
}

// A holder may sit in a structure packed to 4, where its pointer is not aligned for a reference
// to it (64-bit builds): the free functions work on a copy of the pointer, stored back after.

OwnedObject::OwnedObject(const OwnedObject& other)
{
    if (const error_t code = Assign(other); Failed(code)) {
        cSerializable* slot = object;
        FreeDrovanObject(slot);
        ThrowFailure(code);
    }
}

OwnedObject::OwnedObject(OwnedObject&& other) noexcept : object(other.object)
{
    other.object = nullptr;
}

OwnedObject::~OwnedObject()
{
    cSerializable* slot = object;
    FreeDrovanObject(slot);
}

error_t OwnedObject::Assign(const OwnedObject& source) noexcept
{
    if (&source == this) {
        return error::Ok;
    }
    cSerializable* slot = object;
    const error_t code = AssignDrovanObjectPtr(slot, source.object);
    object = slot;
    return code;
}

} // namespace drovan
