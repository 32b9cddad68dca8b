// The host's loading of component modules: a module from a component's storage or from a file,
// kept loaded as long as the module object lives. Each load is a copy of its own, unloaded at
// its last release. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

namespace app_core {

struct ILoadedModule : oxa::IObject
{
    // Slot 3: the address of the export `name`; a failure code when the module has none.
    virtual oxa::result_t GetExport(const char* name, void** function) noexcept = 0;
};

struct IStorageModuleLoader : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC0B104E5;

    // Slot 3: the module `name` of `storage`; `flags` 0.
    virtual oxa::result_t LoadModule(const oxa::string16_t& name, storage::IDataStorage* storage, std::uint32_t flags,
                                     ILoadedModule** module) noexcept = 0;
};

struct IFileModuleLoader : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3C3FAF4E;

    // Slot 3: the module file `path`; `flags` 0.
    virtual oxa::result_t LoadModule(const oxa::string16_t& path, std::uint32_t flags,
                                     ILoadedModule** module) noexcept = 0;
};

} // namespace app_core
