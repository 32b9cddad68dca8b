// How the host's storage service hands a component the storage that holds its data files and
// replaces it when an update arrives: SetStorage once, then for each update VerifyUpdate, followed
// by CommitUpdate when it succeeded and by RollbackUpdate when it failed. The host makes these
// calls one after another, never two at a time; queries of the component go on meanwhile.
#pragma once

#include "oxa/object.h"
#include "storage/data_storage.h"

namespace app_core::service_manager {

struct IStorageObjectState : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9D8A55FB;

    // Slot 3: the data of `storage` is in force from now on.
    virtual oxa::result_t SetStorage(storage::IDataStorage* storage) noexcept = 0;
};

struct IStorageUpdateDelegate : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x08D05DD5;

    // Slot 3: reads the data of `storage` and says whether it is usable; what is in force stays.
    virtual oxa::result_t VerifyUpdate(storage::IDataStorage* storage) noexcept = 0;
    // Slot 4: the data read by the last successful VerifyUpdate is in force from now on.
    virtual oxa::result_t CommitUpdate() noexcept = 0;
    // Slot 5: forgets the data read by VerifyUpdate.
    virtual oxa::result_t RollbackUpdate() noexcept = 0;
};

} // namespace app_core::service_manager
