// What a host does to offer the module's URL, public-suffix and drovan services: it creates the
// URL factory (class 0x1E5D043C), the matcher factory (0x77FE47C2), the public-suffix service
// (0xF390DA07), the drovan adapter (0x90A11A59) and the ICU initializer (0xCBC3A783) through the
// module's factories, hands the suffix service the lists of the data folder's storage/ with
// SetStorage, and publishes IUrlFactory, IUrlMatcherFactory, IPrimaryDomainGetter,
// IDomainPublicSuffix, the adapter's IAntiMalwareHttpNotBlockedDetect and IIcuInitializer in the
// locator, under their class IDs: all six or none.
//
// The locator must already serve the allocator, the tracer, the URL text normalizer, the URL
// normalization service and the drovan root provider (DrovanHost); the module's objects take them
// when they are built and hold them until they go. Who must outlive whom:
// - the module outlives the locator and the ModuleServices, which both hold its objects: it may
//   unload only once both are gone;
// - the host's services outlive the locator, as every service published there does; the
//   allocator in particular gets the module's memory back when the locator lets the objects go.
// So declare the module first, then the host's services, the locator, and the ModuleServices
// last. Not thread-safe; the published services answer any thread.
#pragma once

#include "host/hex_text.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "host/storage_updates.h"
#include "oxa/objptr.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace wz::host {

// The folder of a data folder that holds the stored files.
inline constexpr const char* StorageFolderName = "storage";

// A new object of the module's class `classId`, made through the module's factory with `locator`,
// as its interface I; `object` stays null when that fails.
template <class I>
oxa::result_t CreateModuleObject(const Module& module, oxa::IServiceLocator& locator, oxa::clsid_t classId,
                                 oxa::objptr_t<I>& object)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    const oxa::result_t found = module.GetObjectFactory(&locator, classId, factory.Receive());
    if (oxa::Failed(found)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        factory.Detach();
        return found;
    }
    const oxa::result_t created = factory->CreateInstance(&locator, I::Iid, object.ReceiveObject());
    if (oxa::Failed(created)) {
        object.Detach();
    }
    return created;
}

// The interface I of `object`; `found` stays null when it has none.
template <class I>
oxa::result_t QueryModuleObject(oxa::IObject& object, oxa::objptr_t<I>& found)
{
    const oxa::result_t answer = object.QueryInterface(I::Iid, found.ReceiveObject());
    if (oxa::Failed(answer)) {
        found.Detach();
    }
    return answer;
}

// The one line that says that the module could not make `what` of class `classId`.
inline std::string CreationFailure(const char* what, oxa::clsid_t classId, oxa::result_t code)
{
    return "the module cannot create the " + std::string(what) + " (class " + Hex(classId) + "): " + Hex(code);
}

class ModuleServices
{
public:
    // On failure nothing is published, `services` is left as it was and `reason` says in one line
    // which step failed and how. No memory throws std::bad_alloc and leaves `services` as it was
    // too: before the first publication with nothing published; while publishing (the locator's
    // own memory) with the services published so far left in the locator, which holds them until
    // it goes.
    static oxa::result_t Offer(const Module& module, ServiceLocator& locator, const std::filesystem::path& dataFolder,
                               std::unique_ptr<ModuleServices>& services, std::string& reason);

    // The suffix service's storage cycle, through which its lists are updated.
    StorageUpdates& SuffixLists() noexcept
    {
        return m_suffixLists;
    }

private:
    explicit ModuleServices(StorageUpdates suffixLists) : m_suffixLists(std::move(suffixLists))
    {}

    StorageUpdates m_suffixLists;
};

} // namespace wz::host
