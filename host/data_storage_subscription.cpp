#include "host/data_storage_subscription.h"

#include "host/folder_data_storage.h"
#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

namespace fs = std::filesystem;

using Receivers = std::vector<oxa::objptr_t<storage::IDataStorageEvents>>;

class Subscription : public DataStorageSubscription, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataStorageSubscription>;

    explicit Subscription(std::shared_ptr<StorageContents> contents) : m_contents(std::move(contents))
    {}

    oxa::result_t Subscribe(const oxa::string16_t& path, storage::IDataStorageEvents* events) noexcept override
    {
        if (events == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            m_entries.push_back(Entry{std::u16string(path.view()), oxa::objptr_t<storage::IDataStorageEvents>(events)});
        });
    }

    oxa::result_t Unsubscribe(const oxa::string16_t& path, storage::IDataStorageEvents* events) noexcept override
    {
        oxa::objptr_t<storage::IDataStorageEvents> removed;
        {
            const std::lock_guard lock(m_lock);
            const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
                return entry.events.Get() == events && entry.path == path.view();
            });
            if (found == m_entries.end()) {
                return oxa::result::NotFound;
            }
            removed = std::move(found->events);
            m_entries.erase(found);
        }
        // The receiver may go with this reference; not under the lock.
        return oxa::result::Ok;
    }

    oxa::result_t Update(const std::u16string& path, const fs::path& folder) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard updating(m_updateLock);
            std::error_code error;
            if (!fs::is_directory(folder, error)) {
                return oxa::result::PathNotFound;
            }
            const oxa::objptr_t<storage::IDataStorage> storage = CreateFolderDataStorage(folder);
            const Receivers receivers = ReceiversOf(path);
            for (const auto& receiver : receivers) {
                if (const oxa::result_t verified = receiver->VerifyStorage(storage.Get()); oxa::Failed(verified)) {
                    return verified;
                }
            }
            m_contents->Replace(path, folder);
            oxa::result_t committed = oxa::result::Ok;
            for (const auto& receiver : receivers) {
                const oxa::result_t code = receiver->ChangesCommited(storage.Get());
                if (oxa::Failed(code) && oxa::Succeeded(committed)) {
                    committed = code;
                }
            }
            return committed;
        });
    }

private:
    struct Entry
    {
        std::u16string path;
        oxa::objptr_t<storage::IDataStorageEvents> events;
    };

    Receivers ReceiversOf(std::u16string_view path) const
    {
        Receivers receivers;
        const std::lock_guard lock(m_lock);
        for (const Entry& entry : m_entries) {
            if (entry.path == path) {
                receivers.push_back(entry.events);
            }
        }
        return receivers;
    }

    const std::shared_ptr<StorageContents> m_contents;
    // Orders whole updates; held while the receivers are called.
    std::mutex m_updateLock;
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
};

} // namespace

oxa::objptr_t<DataStorageSubscription> CreateDataStorageSubscription(std::shared_ptr<StorageContents> contents)
{
    oxa::Object<Subscription, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<Subscription>(nullptr, &created, std::move(contents)));
    return oxa::objptr_t<DataStorageSubscription>::Adopt(created);
}

} // namespace wz::host
