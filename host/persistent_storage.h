// The host's persistent storage of named blobs, which changes only at a commit. A blob is a memory
// stream that its user writes and reads. Opening hands out a new blob, at position 0, with the
// bytes of the last commit; creating hands out a new empty one. What is done through them, and
// what is removed, is seen by no opening and no other storage before Commit, which carries the
// changes out in the order they were made: a created blob takes its key with its bytes of that
// moment, an opened blob whose bytes changed takes them to its key, a removal takes the key away.
// After that commit the blobs handed out before it are the storage's no more: further changes
// need a new opening. Removing answers by what the storage will hold at the next commit.
//
// A storage given a folder writes each committed blob there as a file named after its key
// ("<key>.blob", bytes outside [A-Za-z0-9_-] written as %XX) and removes the files of removed
// blobs, and starts with the blobs committed there before. A failed commit changes nothing and can
// be retried. Changes that were not committed are lost with the storage. Any thread; a blob one
// user at a time.
#pragma once

#include "oxa/objptr.h"
#include "storage/persistent_storage.h"

#include <filesystem>

namespace wz::host {

// A storage in memory only, or over `folder` (made when the first commit needs it). Unreadable
// files of the folder throw std::filesystem::filesystem_error.
oxa::objptr_t<storage::IPersistentStorage> CreatePersistentStorage(const std::filesystem::path& folder = {});

} // namespace wz::host
