/*
 * Gives the module a storage factory whose storages are folders on disk. Opening checks the out
 * pointer, then any injected fault, then asks the shared contents which folder belongs to the
 * path, and wraps that folder in a new storage object.
 */
#include "host/data_storage_factory.h"

#include "host/folder_data_storage.h"
#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"

#include <filesystem>
#include <utility>

namespace wz::host {

namespace {

class DataStorageFactory : public storage::IDataStorageFactory,
                           public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataStorageFactory>;

    explicit DataStorageFactory(std::shared_ptr<const StorageContents> contents) : m_contents(std::move(contents))
    {}

    oxa::result_t OpenStorage(const oxa::string16_t& path, std::uint32_t /*flags*/,
                              storage::IDataStorage** storage) noexcept override
    {
        if (storage == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // Asked before the lookup, so an injected fault hides any error the path itself would
        // give.
        if (const auto fault = HostCallFaults::ObjectCallFault(storage)) {
            return *fault;
        }
        return oxa::AtBoundarySilently([&] {
            std::filesystem::path folder;
            // Looked up anew on each call, so no folder is remembered between two openings. A
            // failure code is passed on unchanged.
            if (const oxa::result_t found = m_contents->FolderOf(path.view(), folder); oxa::Failed(found)) {
                return found;
            }
            *storage = CreateFolderDataStorage(folder).Detach();
            return oxa::result::Ok;
        });
    }

private:
    // Shared ownership keeps the contents alive as long as the module holds the factory.
    const std::shared_ptr<const StorageContents> m_contents;
};

} // namespace

oxa::objptr_t<storage::IDataStorageFactory> CreateDataStorageFactory(std::shared_ptr<const StorageContents> contents)
{
    return oxa::CreateObject<storage::IDataStorageFactory, DataStorageFactory>(nullptr, std::move(contents));
}

} // namespace wz::host
