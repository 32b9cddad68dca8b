#include "host/module.h"

#include <utility>

namespace wz::host {
namespace {

template <typename Function>
bool FindExport(const oxa::platform::Library& library, const char* name, Function& function)
{
    // Exported functions are reached through the loader's untyped address, the one place where
    // this conversion is unavoidable.
    function = reinterpret_cast<Function>(library.Symbol(name)); // NOLINT(*-reinterpret-cast)
    return function != nullptr;
}

} // namespace

oxa::result_t Module::Load(const std::string& path, Module& module, std::string& reason)
{
    namespace exports = oxa::module_exports;

    Module loaded;
    std::string loaderReason;
    const oxa::result_t result = oxa::platform::Library::Load(path, loaded.m_library, loaderReason);
    if (oxa::Failed(result)) {
        reason = "cannot load the module " + path + ": " + loaderReason;
        return result;
    }
    const char* missing = nullptr;
    const auto find = [&](const char* name, auto& function) {
        if (missing == nullptr && !FindExport(loaded.m_library, name, function)) {
            missing = name;
        }
    };
    find(exports::GetObjectFactoryName, loaded.m_getObjectFactory);
    find(exports::CanUnloadModuleName, loaded.m_canUnloadModule);
    find(exports::LastReferenceReleasedName, loaded.m_lastReferenceReleased);
    if (missing != nullptr) {
        reason = path + " is not a module: it does not export " + missing;
        return oxa::result::SymbolNotFound;
    }
    loaded.m_path = path;
    module = std::move(loaded);
    return oxa::result::Ok;
}

oxa::result_t Module::GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId,
                                       oxa::IObjectFactory** factory) const
{
    return m_getObjectFactory(locator, classId, factory);
}

bool Module::CanUnload() const
{
    return m_canUnloadModule() == oxa::result::Ok;
}

void Module::LastReferenceReleased() const
{
    m_lastReferenceReleased();
}

bool Module::Unload()
{
    m_library.Unload();
    m_getObjectFactory = nullptr;
    m_canUnloadModule = nullptr;
    m_lastReferenceReleased = nullptr;
    return !oxa::platform::Library::IsLoaded(m_path);
}

} // namespace wz::host
