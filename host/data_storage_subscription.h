// The host's storage subscription service and its update procedure. Receivers subscribe to the
// change events of a storage path (the exact text). An update of a path swaps new content in:
// every receiver of the path gets VerifyStorage with a storage over the new folder, in the order
// they subscribed, until one fails; only when all succeeded does the path's content become the
// new folder (for the storage factory, through the shared contents) and every receiver get
// ChangesCommited with the same storage. Otherwise the old content stays and nobody is told of a
// commit.
//
// Events run on the thread that calls Update; updates run one at a time. Receivers may subscribe
// and unsubscribe at any time, also during an event: an update works on the receivers it found
// when it began and keeps a reference to each until it ends. Any thread.
#pragma once

#include "host/storage_contents.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "storage/data_storage.h"

#include <filesystem>
#include <memory>
#include <string>

namespace wz::host {

class DataStorageSubscription : public storage::IDataStorageSubscription
{
public:
    // Answers the code of the failed verification (the content stays), 0x80010103 for a folder
    // that does not exist, or else the first failure of a ChangesCommited, or 0.
    virtual oxa::result_t Update(const std::u16string& path, const std::filesystem::path& folder) noexcept = 0;

protected:
    ~DataStorageSubscription() = default;
};

oxa::objptr_t<DataStorageSubscription> CreateDataStorageSubscription(std::shared_ptr<StorageContents> contents);

} // namespace wz::host
