// Opening a component's storage and the items in it through the host's storage services, which
// the functions take from the locator: the component storage resolver, the storage factory and
// the unpacker. They trace through the locator's tracer, keep no state and may run on any thread.
//
// Failures: a null locator or storage, or an empty component or file name, throws
// oxa::CheckFailedException before anything is done; a missing host service or a failing host
// call throws oxa::CheckResultFailedException with its code. Whatever a function opened is
// released again when it throws.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

namespace wz::data_storage_reader {

// The storage path of the component `componentName`, as the host's resolver knows it.
oxa::string16_t GetComponentStoragePath(oxa::IServiceLocator* locator, const oxa::string16_t& componentName);

// The storage at `path`, opened by the host's storage factory.
oxa::objptr_t<storage::IDataStorage> OpenStorage(oxa::IServiceLocator* locator, const oxa::string16_t& path);

// The storage of the component `componentName`; its path goes to `path` when that is not null.
oxa::objptr_t<storage::IDataStorage> OpenComponentStorage(oxa::IServiceLocator* locator,
                                                          const oxa::string16_t& componentName,
                                                          oxa::string16_t* path = nullptr);

// The item `fileName` of `directory` in `storage`, opened. The name must match exactly, case
// included; a missing item is traced at level 300 and throws oxa::ResultCodeException with
// 0x8000004C.
oxa::objptr_t<oxa::IIO> OpenFileFromStorage(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                            const oxa::string16_t& directory, const oxa::string16_t& fileName);

// The same item, unpacked by the host's unpacker.
oxa::objptr_t<oxa::IIO> ReadUnpackedFileFromStorage(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                                    const oxa::string16_t& directory, const oxa::string16_t& fileName);

} // namespace wz::data_storage_reader
