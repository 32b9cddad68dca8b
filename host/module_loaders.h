// The host's two module loaders (app_core/module_loader.h): one loads the module that a component
// storage holds under a name (0xC0B104E5), the other a module file (0x3C3FAF4E). Each load is a
// module of its own: the library's bytes are copied to a private file of the copies folder and
// that copy is loaded, so two loads of one library share no state. The copy is unloaded and
// deleted when the last reference to its module object goes; a module that still says it has
// objects alive (its oxaCanUnloadModule) is left loaded rather than pulled from under them, and
// its load says so.
//
// The loaders keep, for the tests, what became of each load. Any thread.
#pragma once

#include "app_core/module_loader.h"
#include "host/host_object.h"
#include "internal/platform/library.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wz::host {

// What became of one load.
struct ModuleLoad
{
    // The module's name in its storage, or its file path, in UTF-8.
    std::string source;
    // The private copy that was loaded.
    std::filesystem::path copy;
    // Its module object has gone.
    bool released = false;
    // The module said then that no object of its own was alive (true for a library that does not
    // say).
    bool couldUnload = false;
    // The library was then gone from the process.
    bool unloaded = false;
};

// The loads of both loaders, shared by them and their modules.
class ModuleLoads
{
public:
    // Copies go to `copies`, which is made when missing.
    explicit ModuleLoads(std::filesystem::path copies);
    ModuleLoads(const ModuleLoads&) = delete;
    ModuleLoads& operator=(const ModuleLoads&) = delete;
    // Unloads the libraries that were kept loaded.
    ~ModuleLoads();

    // In the order of loading; failed loads are not kept.
    std::vector<ModuleLoad> All() const;
    // Loads whose module object is still alive.
    std::size_t Live() const;

    // For the loaders: a new private path for a copy of `source`, and the record of a load.
    std::filesystem::path NewCopyPath(const std::filesystem::path& source);
    std::size_t Add(ModuleLoad load);
    void Finish(std::size_t index, bool couldUnload, bool unloaded);
    // Keeps a library that could not be unloaded until this object goes.
    void Keep(oxa::platform::Library library);

private:
    const std::filesystem::path m_copies;
    mutable std::mutex m_mutex;
    std::vector<ModuleLoad> m_loads;
    std::size_t m_made = 0;
    std::vector<oxa::platform::Library> m_kept;
};

// The folder below the system's temporary folder where the stand-in host keeps its module copies.
std::filesystem::path DefaultModuleCopiesFolder();

class StorageModuleLoader final : public HostObject<app_core::IStorageModuleLoader>
{
public:
    explicit StorageModuleLoader(std::shared_ptr<ModuleLoads> loads);

    // The item `name` of `storage` (its path there, as IDataStorage::OpenItem takes it). A missing
    // item answers the storage's code, a file that is no library 0x80010100.
    oxa::result_t LoadModule(const oxa::string16_t& name, storage::IDataStorage* storage, std::uint32_t flags,
                             app_core::ILoadedModule** module) noexcept override;

    const std::shared_ptr<ModuleLoads>& Loads() const noexcept
    {
        return m_loads;
    }

private:
    const std::shared_ptr<ModuleLoads> m_loads;
};

class FileModuleLoader final : public HostObject<app_core::IFileModuleLoader>
{
public:
    explicit FileModuleLoader(std::shared_ptr<ModuleLoads> loads);

    // A missing file answers 0x80010102, a file that is no library 0x80010100.
    oxa::result_t LoadModule(const oxa::string16_t& path, std::uint32_t flags,
                             app_core::ILoadedModule** module) noexcept override;

    const std::shared_ptr<ModuleLoads>& Loads() const noexcept
    {
        return m_loads;
    }

private:
    const std::shared_ptr<ModuleLoads> m_loads;
};

} // namespace wz::host
