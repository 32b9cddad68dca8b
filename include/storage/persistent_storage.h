// The host's persistent storage: named blobs and named value cells under one root node, which
// change only at a commit, and the serializer that writes described records into the blobs. Any
// thread.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/variant.h"

#include <cstdint>

namespace storage {

struct IPersistentStorage : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0EECD30A;

    // Slot 3: a new, empty blob under `key`, replacing one of that key.
    virtual oxa::result_t CreateBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept = 0;
    // Slot 4: 0x8000004C when there is no such blob.
    virtual oxa::result_t RemoveBlob(const oxa::string8_t& key) noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: the blob under `key`; 0x8000004C when there is none.
    virtual oxa::result_t OpenBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept = 0;
    // Slot 7: the root node's path, for messages. With a null `buffer`, `*length` becomes the
    // path's length in units; otherwise `*length` is the buffer's capacity, which must leave room
    // for a terminating zero, and becomes the length written (0x80000046 when it does not fit).
    virtual oxa::result_t GetNodePath(char16_t* buffer, std::uint32_t* length) noexcept = 0;
    virtual oxa::result_t Reserved8() noexcept = 0;
    virtual oxa::result_t Reserved9() noexcept = 0;
    virtual oxa::result_t Reserved10() noexcept = 0;
    virtual oxa::result_t Reserved11() noexcept = 0;
    // Slot 12: stores `value` under `name`, replacing a value of that name; a by-reference value
    // stores what its variable holds.
    virtual oxa::result_t WriteValue(const char* name, const oxa::detail::VariantValue* value) noexcept = 0;
    virtual oxa::result_t Reserved13() noexcept = 0;
    // Slot 14: the value under `name`; 0x8000004C when there is none. A by-reference `value` has
    // its variable filled and fails when the stored value is of another type; any other `value`
    // becomes a copy of the stored one, with its tag.
    virtual oxa::result_t ReadValue(const char* name, oxa::detail::VariantValue* value) noexcept = 0;
    // Slot 15: makes the changes since the last commit durable.
    virtual oxa::result_t Commit() noexcept = 0;
};

// Where in the storage's file its root node stands, for messages; asked of the storage itself.
struct IXmlStoragePosition : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x840A08EA;

    // Slot 3: a failure when the storage has no position to give.
    virtual oxa::result_t GetPosition(std::uint32_t* row, std::uint32_t* column) noexcept = 0;
};

// Writes and reads records using their descriptors alone.
struct ISerializer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x16FB48D6;

    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: writes `record` into `blob` from its position on.
    virtual oxa::result_t WriteRecord(oxa::IIO* blob, const void* record,
                                      const oxa::SerObjDescriptor* descriptor) noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: fills the record that `*record` points to, a record of that descriptor, from `blob`.
    virtual oxa::result_t ReadRecord(oxa::IIO* blob, void* const* record,
                                     const oxa::SerObjDescriptor* descriptor) noexcept = 0;
};

} // namespace storage
