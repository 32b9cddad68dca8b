// What a host does to offer the module's URL, public-suffix and drovan services: it creates the
// URL factory (class 0x1E5D043C), the matcher factory (0x77FE47C2), the public-suffix service
// (0xF390DA07) and the drovan adapter (0x90A11A59) through the module's factories, hands the
// suffix service the lists of the data folder's storage/ with SetStorage, and publishes
// IUrlFactory, IUrlMatcherFactory, IPrimaryDomainGetter, IDomainPublicSuffix and the adapter's
// IAntiMalwareHttpNotBlockedDetect in the locator, under their class IDs: all five or none.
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

#include "host/module.h"
#include "host/service_locator.h"
#include "host/storage_updates.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace wz::host {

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
