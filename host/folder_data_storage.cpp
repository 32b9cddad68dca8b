/*
 * Serves the files and listings of one folder through the storage interface. OpenItem and GetItems
 * follow the same order: check the output pointer, let HostCallFaults fail the call, then resolve
 * the path with PathBelow and refuse it when that yields none. The folder path is the only state
 * and never changes.
 */
#include "host/folder_data_storage.h"

#include "host/host_call_faults.h"
#include "host/storage_contents.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/file_io.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

namespace fs = std::filesystem;

class FolderDataStorage : public storage::IDataStorage,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataStorage>;

    // The folder is not looked at here, so a missing one shows only when an item is opened or
    // listed.
    explicit FolderDataStorage(fs::path folder) : m_folder(std::move(folder))
    {}

    oxa::result_t OpenItem(const oxa::string16_t& path, std::uint32_t /*flags*/, oxa::IIO** io) noexcept override
    {
        if (io == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const auto fault = HostCallFaults::ObjectCallFault(io)) {
            return *fault;
        }
        return oxa::AtBoundarySilently([&] {
            const std::optional<fs::path> file = PathBelow(m_folder, path.view());
            if (!file) {
                return oxa::result::AccessDenied;
            }
            return oxa::detail::FileIO::Open(oxa::string16_t(std::u16string_view(file->u16string())), io);
        });
    }

    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t GetItems(const oxa::string16_t& folder,
                           oxa::types::vector_t<storage::DataStorageItem>* items) noexcept override
    {
        if (items == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const std::optional<fs::path> listed = PathBelow(m_folder, folder.view());
            if (!listed) {
                return oxa::result::AccessDenied;
            }
            std::error_code error;
            // With the error_code overload, a folder that cannot be opened becomes a result code
            // instead of an exception. It covers only the opening; advancing the iterator in the
            // loop can still throw, which is one reason to stay inside the boundary.
            fs::directory_iterator entries(*listed, error);
            if (error) {
                return oxa::result::PathNotFound;
            }
            std::vector<std::u16string> names;
            for (const fs::directory_entry& entry : entries) {
                names.push_back(entry.path().filename().u16string());
            }
            // The order in which a directory is iterated is unspecified, so sorting makes listings
            // repeatable. Code units are compared as numbers: "B" (0x42) comes before "a" (0x61).
            std::sort(names.begin(), names.end());
            oxa::types::vector_t<storage::DataStorageItem> found;
            found.reserve(static_cast<std::uint32_t>(names.size()));
            for (const std::u16string& name : names) {
                found.push_back(storage::DataStorageItem{oxa::string16_t(std::u16string_view(name))});
            }
            // Swapping last means that a failure further up leaves the caller's list alone. The
            // names replace what the list held; they are not added to it, and an empty folder
            // gives an empty list.
            items->swap(found);
            return oxa::result::Ok;
        });
    }

private:
    const fs::path m_folder;
};

} // namespace

oxa::objptr_t<storage::IDataStorage> CreateFolderDataStorage(const fs::path& folder)
{
    // A storage has no interface ID of its own to be queried by.
    oxa::Object<FolderDataStorage, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<FolderDataStorage>(nullptr, &created, folder));
    return oxa::objptr_t<storage::IDataStorage>::Adopt(created);
}

} // namespace wz::host
