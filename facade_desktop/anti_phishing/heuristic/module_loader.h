// How the heuristic component gets the engine module: from the host's module loaders, either the
// one that loads a module of a component's storage (0xC0B104E5) or the one that loads a file
// (0x3C3FAF4E). A loader is made for one configuration and shared by the builds of the engine;
// each Load is a load of its own, kept loaded by the module object it answers. The host does the
// loading and checks what it loads. Any thread.
#pragma once

#include "app_core/module_loader.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

namespace wz::anti_phishing::heuristic {

class IModuleLoader
{
public:
    IModuleLoader() = default;
    IModuleLoader(const IModuleLoader&) = delete;
    IModuleLoader& operator=(const IModuleLoader&) = delete;

    // The module, loaded anew. A missing host service throws oxa::GetInterfaceException, a failed
    // load oxa::CheckResultFailedException with the host's code.
    virtual oxa::objptr_t<app_core::ILoadedModule> Load(storage::IDataStorage* storage) = 0;
    virtual ~IModuleLoader() = default;
};

// Loads `modulePath` of the component storage that the build is given.
class StorageModuleLoader final : public IModuleLoader
{
public:
    StorageModuleLoader(oxa::IServiceLocator* locator, oxa::string16_t modulePath);

    oxa::objptr_t<app_core::ILoadedModule> Load(storage::IDataStorage* storage) override;

private:
    const oxa::objptr_t<oxa::IServiceLocator> m_locator;
    const oxa::string16_t m_modulePath;
};

// Loads the file `modulePath`; the storage is not used.
class FileSystemModuleLoader final : public IModuleLoader
{
public:
    FileSystemModuleLoader(oxa::IServiceLocator* locator, oxa::string16_t modulePath);

    oxa::objptr_t<app_core::ILoadedModule> Load(storage::IDataStorage* storage) override;

private:
    const oxa::objptr_t<oxa::IServiceLocator> m_locator;
    const oxa::string16_t m_modulePath;
};

} // namespace wz::anti_phishing::heuristic
