// The host's storage factory: opens the storage at a path, as `contents` says where it is now
// (storage_contents.h), as a folder storage (folder_data_storage.h). An absolute path, or one
// that steps out of the root, answers 0x80000045; a storage folder that does not exist
// 0x80010103. Any thread.
#pragma once

#include "host/storage_contents.h"
#include "oxa/objptr.h"
#include "storage/data_storage.h"

#include <memory>

namespace wz::host {

oxa::objptr_t<storage::IDataStorageFactory> CreateDataStorageFactory(std::shared_ptr<const StorageContents> contents);

} // namespace wz::host
