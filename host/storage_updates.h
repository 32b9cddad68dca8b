// The host's side of a component's storage cycle (app_core/service_manager): it hands the
// component a storage over a folder with SetStorage, and runs each update as the host's update
// service does: VerifyUpdate with a storage over the new folder, then CommitUpdate when that
// succeeded and RollbackUpdate when it failed. The storages read the folders at each call. No
// memory for a storage throws std::bad_alloc before the component is called.
//
// The object holds a reference to the component until it goes; a component of the module must
// therefore go before the module unloads. One thread at a time, as the host's update service
// makes its calls one after another; the component's queries may come from any thread meanwhile.
#pragma once

#include "app_core/service_manager/storage_update.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <filesystem>

namespace wz::host {

// What one update did.
struct StorageUpdate
{
    oxa::result_t verified = oxa::result::Ok; // the answer of VerifyUpdate
    bool committed = false;                   // CommitUpdate followed it; RollbackUpdate otherwise
    oxa::result_t finished = oxa::result::Ok; // the answer of CommitUpdate or RollbackUpdate
};

class StorageUpdates
{
public:
    // The two interfaces of one component.
    StorageUpdates(app_core::service_manager::IStorageObjectState& state,
                   app_core::service_manager::IStorageUpdateDelegate& delegate);

    // SetStorage with a storage over `folder`; its answer.
    oxa::result_t Attach(const std::filesystem::path& folder);
    // The update of the component's data to the content of `folder`.
    StorageUpdate Update(const std::filesystem::path& folder);

private:
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> m_state;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> m_delegate;
};

} // namespace wz::host
