// The host's persistent storage of named blobs. A blob is a memory stream that its users write
// and read; creating a blob replaces one of the same key, opening hands out the blob itself, at
// position 0. Commit makes the blobs as they are then durable: the storage keeps their bytes,
// and, when it was given a folder, writes each committed blob there as a file named after its
// key ("<key>.blob", bytes outside [A-Za-z0-9_-] written as %XX) and removes the files of
// removed blobs. A storage over a folder starts with the blobs committed there before. Changes
// that were not committed are lost with the storage. Any thread; a blob one user at a time.
#pragma once

#include "oxa/objptr.h"
#include "storage/persistent_storage.h"

#include <filesystem>

namespace wz::host {

// A storage in memory only, or over `folder` (made when the first commit needs it). Unreadable
// files of the folder throw std::filesystem::filesystem_error.
oxa::objptr_t<storage::IPersistentStorage> CreatePersistentStorage(const std::filesystem::path& folder = {});

} // namespace wz::host
