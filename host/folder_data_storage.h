// A data storage over a folder of this machine. Item paths are relative to the folder ("/" alone
// is the folder itself); a path that steps out of it with ".." answers 0x80000045. OpenItem opens
// a file read-only (a missing one is 0x80010102); GetItems lists the names of a folder's entries,
// files and folders alike, in the order of their 16-bit code units (a missing folder is
// 0x80010103). The folder is read at each call, not copied. Any thread.
#pragma once

#include "oxa/objptr.h"
#include "storage/data_storage.h"

#include <filesystem>

namespace wz::host {

oxa::objptr_t<storage::IDataStorage> CreateFolderDataStorage(const std::filesystem::path& folder);

} // namespace wz::host
