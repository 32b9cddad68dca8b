// The module as a host sees it: a library loaded into the process, reached only through its three
// exports. The object owns the load; destroying it unloads the library. Not thread-safe; the
// exports themselves may be called from any thread.
#pragma once

#include "internal/platform/library.h"
#include "oxa/module.h"

#include <string>

namespace wz::host {

class Module
{
public:
    // Loads the module at `path` and finds its exports. On failure `reason` says in one line what
    // is wrong with the file.
    static oxa::result_t Load(const std::string& path, Module& module, std::string& reason);

    oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId,
                                   oxa::IObjectFactory** factory) const;

    // Whether no object of the module is alive, so that it may be unloaded.
    bool CanUnload() const;

    void LastReferenceReleased() const;

    // Unloads the library; answers whether it is gone from the process afterwards.
    bool Unload();

    const std::string& Path() const noexcept
    {
        return m_path;
    }

private:
    oxa::platform::Library m_library;
    std::string m_path;
    oxa::module_exports::GetObjectFactoryFunction m_getObjectFactory = nullptr;
    oxa::module_exports::CanUnloadModuleFunction m_canUnloadModule = nullptr;
    oxa::module_exports::LastReferenceReleasedFunction m_lastReferenceReleased = nullptr;
};

} // namespace wz::host
