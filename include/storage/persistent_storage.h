// The host's persistent storage of named blobs, and the serializer that writes described records
// into them. Any thread.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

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
    virtual oxa::result_t Reserved7() noexcept = 0;
    virtual oxa::result_t Reserved8() noexcept = 0;
    virtual oxa::result_t Reserved9() noexcept = 0;
    virtual oxa::result_t Reserved10() noexcept = 0;
    virtual oxa::result_t Reserved11() noexcept = 0;
    virtual oxa::result_t Reserved12() noexcept = 0;
    virtual oxa::result_t Reserved13() noexcept = 0;
    virtual oxa::result_t Reserved14() noexcept = 0;
    // Slot 15: makes the changes since the last commit durable.
    virtual oxa::result_t Commit() noexcept = 0;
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
