#include "facade_desktop/anti_phishing/heuristic/module_loader.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <source_location>
#include <utility>

namespace wz::anti_phishing::heuristic {

namespace {

// What the module passes as the host loaders' flags.
constexpr std::uint32_t NoLoadFlags = 0;

// The module that a host loader answered with `code`. A failed load hands out no reference,
// whatever it left in the pointer.
oxa::objptr_t<app_core::ILoadedModule> Loaded(oxa::result_t code, oxa::objptr_t<app_core::ILoadedModule>& module,
                                              std::source_location where = std::source_location::current())
{
    if (oxa::Failed(code)) {
        module.Detach();
        throw oxa::CheckResultFailedException(code, {}, where);
    }
    oxa::Check(static_cast<bool>(module), where);
    return std::move(module);
}

} // namespace

StorageModuleLoader::StorageModuleLoader(oxa::IServiceLocator* locator, oxa::string16_t modulePath)
    : m_locator(locator), m_modulePath(std::move(modulePath))
{}

oxa::objptr_t<app_core::ILoadedModule> StorageModuleLoader::Load(storage::IDataStorage* storage)
{
    const auto loader = oxa::GetInterface<app_core::IStorageModuleLoader>(m_locator.Get());
    oxa::objptr_t<app_core::ILoadedModule> module;
    const oxa::result_t code = loader->LoadModule(m_modulePath, storage, NoLoadFlags, module.Receive());
    return Loaded(code, module);
}

FileSystemModuleLoader::FileSystemModuleLoader(oxa::IServiceLocator* locator, oxa::string16_t modulePath)
    : m_locator(locator), m_modulePath(std::move(modulePath))
{}

oxa::objptr_t<app_core::ILoadedModule> FileSystemModuleLoader::Load(storage::IDataStorage* /*storage*/)
{
    const auto loader = oxa::GetInterface<app_core::IFileModuleLoader>(m_locator.Get());
    oxa::objptr_t<app_core::ILoadedModule> module;
    const oxa::result_t code = loader->LoadModule(m_modulePath, NoLoadFlags, module.Receive());
    return Loaded(code, module);
}

} // namespace wz::anti_phishing::heuristic
