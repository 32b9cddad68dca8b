// Named signed 32-bit values in the host's persistent storage (storage/persistent_storage.h), read
// and written on its root node. A refusal of the storage throws XmlStorageException when the
// storage tells where its root node stands in its file, and InvalidResultException otherwise; the
// message names the value and the node's path (" at node " and the path), followed by
// " (row R, column C)" when there is a position. A storage that cannot give its node's path throws
// CheckResultFailedException instead. Calls the storage on the caller's thread.
#pragma once

#include "storage/persistent_storage.h"

#include <cstdint>

namespace oxa::wrappers {

// Stores `value` under `name` (a signed 32-bit cell); it lasts once the storage is committed.
void WriteInt32(storage::IPersistentStorage& storage, const char* name, std::int32_t value);
// True with `value` filled when a value is stored under `name`; false, with `value` unchanged,
// when there is none.
bool TryReadInt32(storage::IPersistentStorage& storage, const char* name, std::int32_t& value);
// The value under `name`; none stored is a failure, and a stored value of another type throws
// std::bad_cast.
std::int32_t ReadInt32(storage::IPersistentStorage& storage, const char* name);
// Makes the changes since the last commit durable; a failure's message names no value.
void CommitStorage(storage::IPersistentStorage& storage);

} // namespace oxa::wrappers
