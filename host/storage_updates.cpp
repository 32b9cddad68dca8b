/*
 * Drives a component's storage calls with freshly made folder storages; Update follows its
 * verification with either a commit or a rollback.
 */
#include "host/storage_updates.h"

#include "host/folder_data_storage.h"

namespace wz::host {

StorageUpdates::StorageUpdates(app_core::service_manager::IStorageObjectState& state,
                               app_core::service_manager::IStorageUpdateDelegate& delegate)
    : m_state(&state), m_delegate(&delegate)
{}

oxa::result_t StorageUpdates::Attach(const std::filesystem::path& folder)
{
    const auto storage = CreateFolderDataStorage(folder);
    return m_state->SetStorage(storage.Get());
}

StorageUpdate StorageUpdates::Update(const std::filesystem::path& folder)
{
    const auto storage = CreateFolderDataStorage(folder);
    StorageUpdate update;
    update.verified = m_delegate->VerifyUpdate(storage.Get());
    update.committed = oxa::Succeeded(update.verified);
    // A successful rollback makes finished a success although nothing was committed, so callers
    // need committed or verified to tell the outcomes apart.
    update.finished = update.committed ? m_delegate->CommitUpdate() : m_delegate->RollbackUpdate();
    return update;
}

} // namespace wz::host
