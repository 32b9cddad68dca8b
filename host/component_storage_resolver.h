// The host's component storage resolver, from a table: a component's name gives its key, the key
// gives the storage path. A name or key that the table does not hold answers 0x8000004C. Any
// thread.
#pragma once

#include "oxa/objptr.h"
#include "storage/data_storage.h"

#include <string>
#include <vector>

namespace wz::host {

struct StorageComponent
{
    std::u16string name;
    std::u16string key;
    std::u16string path;
};

oxa::objptr_t<storage::IComponentStorageResolver> CreateComponentStorageResolver(std::vector<StorageComponent> table);

} // namespace wz::host
