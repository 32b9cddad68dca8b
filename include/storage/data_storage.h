// The host's data storage: folder trees of items that its update service fills, with the
// services that find, open, unpack and watch them. Item paths are 16-bit, "/" between names.
#pragma once

#include "oxa/events.h"
#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace storage {

// One entry of a folder listing. Members after the name are the host's own.
struct DataStorageItem
{
    oxa::string16_t name;
};

// A storage, handed over directly by the host: it is never looked up.
struct IDataStorage : oxa::IObject
{
    // Slot 3: opens the item at `path` with one reference for the caller.
    virtual oxa::result_t OpenItem(const oxa::string16_t& path, std::uint32_t flags, oxa::IIO** io) noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: the items of `folder` ("" is the root), in the storage's order.
    virtual oxa::result_t GetItems(const oxa::string16_t& folder,
                                   oxa::types::vector_t<DataStorageItem>* items) noexcept = 0;
};

struct IDataStorageFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2F9AA482;

    // Slot 3: the storage at `path`.
    virtual oxa::result_t OpenStorage(const oxa::string16_t& path, std::uint32_t flags,
                                      IDataStorage** storage) noexcept = 0;
};

// Finds where a component's storage is.
struct IComponentStorageResolver : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x40AA486A;

    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: the host's own key of the component `name`.
    virtual oxa::result_t GetComponentKey(const oxa::string16_t& name, oxa::string16_t* key) noexcept = 0;
    // Slot 5: the storage path of the component with that key.
    virtual oxa::result_t GetStoragePath(const oxa::string16_t& key, oxa::string16_t* path) noexcept = 0;
};

struct IUnpacker : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xDA859BD3;

    // Slot 3: the unpacked content of `packed`, with one reference for the caller.
    virtual oxa::result_t Unpack(oxa::IIO* packed, oxa::IIO** unpacked) noexcept = 0;
};

// The change events of one storage. Called on the storage service's threads.
struct IDataStorageEvents : oxa::IEvents
{
    static constexpr oxa::iid_t Iid = 0x440DCE29;

    // Slot 3: new content is to be verified; a failure rejects the update.
    virtual oxa::result_t VerifyStorage(IDataStorage* storage) noexcept = 0;
    // Slot 4: the verified content is now the storage's.
    virtual oxa::result_t ChangesCommited(IDataStorage* storage) noexcept = 0;
};

struct IDataStorageSubscription : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6A3DBFEC;

    virtual oxa::result_t Subscribe(const oxa::string16_t& path, IDataStorageEvents* events) noexcept = 0;
    virtual oxa::result_t Unsubscribe(const oxa::string16_t& path, IDataStorageEvents* events) noexcept = 0;
};

} // namespace storage
