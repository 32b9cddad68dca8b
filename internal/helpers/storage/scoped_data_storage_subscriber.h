// A subscription to the change events of one host storage, for as long as the object lives: it
// subscribes a DataStorageEventsProxy for `sink` when it is made, and when it goes it unsubscribes
// and clears the proxy's target, so that a late event reaches nothing. Owned by its creator, who
// keeps `sink` alive until the subscriber is gone. Destruction waits for an event in progress.
#pragma once

#include "internal/helpers/storage/data_storage_events_proxy.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage/data_storage.h"

namespace wz {

class ScopedDataStorageSubscriber
{
public:
    // A null locator or sink throws oxa::CheckFailedException, a missing subscription service
    // oxa::GetInterfaceException and a failing Subscribe oxa::CheckResultFailedException.
    ScopedDataStorageSubscriber(oxa::IServiceLocator* locator, const oxa::string16_t& storagePath,
                                storage::IDataStorageEvents* sink);
    ScopedDataStorageSubscriber(const ScopedDataStorageSubscriber&) = delete;
    ScopedDataStorageSubscriber& operator=(const ScopedDataStorageSubscriber&) = delete;
    // A failing Unsubscribe is traced at level 300 and otherwise ignored.
    ~ScopedDataStorageSubscriber();

private:
    // Released in the reverse order: the subscription service first, the tracer last.
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::string16_t m_storagePath;
    oxa::objptr_t<DataStorageEventsProxy> m_proxy;
    oxa::objptr_t<storage::IDataStorageSubscription> m_subscription;
};

} // namespace wz
