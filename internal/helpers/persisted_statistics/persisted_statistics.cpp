#include "internal/helpers/persisted_statistics/persisted_statistics.h"

#include "internal/oxa/exception.h"
#include "oxa/io.h"

namespace wz::helpers::detail {

oxa::result_t ReadPersistedRecord(storage::IPersistentStorage& storage, storage::ISerializer& serializer,
                                  const char* key, void* record, const oxa::SerObjDescriptor* descriptor)
{
    oxa::objptr_t<oxa::IIO> blob;
    const oxa::result_t opened = storage.OpenBlob(key, blob.Receive());
    if (oxa::Failed(opened)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        blob.Detach();
        return opened;
    }
    oxa::Check(static_cast<bool>(blob));
    oxa::CheckResult(serializer.ReadRecord(blob.Get(), &record, descriptor));
    return opened;
}

void WritePersistedRecord(storage::IPersistentStorage& storage, storage::ISerializer& serializer, const char* key,
                          const void* record, const oxa::SerObjDescriptor* descriptor)
{
    // A blob that is not there is as good as a removed one.
    static_cast<void>(storage.RemoveBlob(key));
    oxa::objptr_t<oxa::IIO> blob;
    const oxa::result_t created = storage.CreateBlob(key, blob.Receive());
    if (oxa::Failed(created)) {
        blob.Detach();
        oxa::CheckResult(created);
    }
    oxa::Check(static_cast<bool>(blob));
    oxa::CheckResult(serializer.WriteRecord(blob.Get(), record, descriptor));
    oxa::CheckResult(storage.Commit());
}

} // namespace wz::helpers::detail
