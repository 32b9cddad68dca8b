/*
 * Passes storage events on to a replaceable target, with both events sharing one forwarding
 * routine that differs only in the member pointer it is given.
 */
#include "internal/helpers/storage/data_storage_events_proxy.h"

#include "internal/oxa/boundary.h"

namespace wz {

DataStorageEventsProxy::DataStorageEventsProxy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

// The temporary lock lasts to the end of the statement, so it covers the assignment.
void DataStorageEventsProxy::SetTarget(storage::IDataStorageEvents* target)
{
    *m_target.Lock() = target;
}

oxa::result_t DataStorageEventsProxy::VerifyStorage(storage::IDataStorage* storage) noexcept
{
    return Forward(&storage::IDataStorageEvents::VerifyStorage, storage);
}

oxa::result_t DataStorageEventsProxy::ChangesCommited(storage::IDataStorage* storage) noexcept
{
    return Forward(&storage::IDataStorageEvents::ChangesCommited, storage);
}

oxa::result_t DataStorageEventsProxy::Forward(Event event, storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Held until the lambda returns, hence through the call below.
        const auto target = m_target.Lock();
        if (*target == nullptr) {
            return oxa::result::Ok;
        }
        return ((*target)->*event)(storage);
    });
}

} // namespace wz
