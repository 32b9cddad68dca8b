// The host's persistent storage of named blobs, which changes only at a commit. A blob is a memory
// stream that its user writes and reads. Opening hands out a new blob, at position 0, with the
// bytes of the last commit; creating hands out a new empty one. What is done through them, and
// what is removed, is seen by no opening and no other storage before Commit, which carries the
// changes out in the order they were made: a created blob takes its key with its bytes of that
// moment, an opened blob whose bytes changed takes them to its key, a removal takes the key away.
// After that commit the blobs handed out before it are the storage's no more: further changes
// need a new opening. Removing answers by what the storage will hold at the next commit.
//
// Value cells follow the same rule: a reading answers what the last commit stored, so a written
// value is seen by no reading before Commit, which stores the last value written under each name.
// The storage keeps signed 32-bit numbers and 16-bit strings (tags 5 and 15, and their by-reference
// forms 0x4005 and 0x400F); a value of another type is not written (0x80000042), nor one by
// reference to no variable (0x80000046). A by-reference reading of a value of another type fails
// with 0x8000004A and leaves the variable as it was. A missing value is 0x8000004C. The storage's
// one node is its root, whose path is "/". It also answers IXmlStoragePosition, which has no
// position to give (0x8000004C) until its owner sets one.
//
// A storage given a folder writes each committed blob there as a file named after its key
// ("<key>.blob", bytes outside [A-Za-z0-9_-] written as %XX) and removes the files of removed
// blobs, writes the committed values to a file of their own ("values.cells"), and starts with the
// blobs and values committed there before. A failed commit changes nothing and can be retried.
// Changes that were not committed are lost with the storage. Any thread; a blob one user at a
// time.
#pragma once

#include "oxa/objptr.h"
#include "oxa/result.h"
#include "storage/persistent_storage.h"

#include <cstdint>
#include <filesystem>

namespace wz::host {

// The calls of the storage that its owner can make fail.
enum class StorageCall : std::uint8_t
{
    GetNodePath,
    WriteValue,
    ReadValue,
    Commit,
};

// The storage as its owner sees it: what a host does to a storage behind the module's back. Any
// thread.
class ControlledPersistentStorage : public storage::IPersistentStorage
{
public:
    // The next call of `call` answers the failure `code` and does nothing else; the calls after it
    // work again. A later FailNext of the same call replaces the code. A success code throws
    // std::invalid_argument.
    virtual void FailNext(StorageCall call, oxa::result_t code) = 0;
    // The position that IXmlStoragePosition gives from now on.
    virtual void SetPosition(std::uint32_t row, std::uint32_t column) = 0;

protected:
    ~ControlledPersistentStorage() = default;
};

// A storage in memory only, or over `folder` (made when the first commit needs it). Unreadable
// files of the folder throw std::filesystem::filesystem_error.
oxa::objptr_t<ControlledPersistentStorage> CreateControlledPersistentStorage(const std::filesystem::path& folder = {});
oxa::objptr_t<storage::IPersistentStorage> CreatePersistentStorage(const std::filesystem::path& folder = {});

} // namespace wz::host
