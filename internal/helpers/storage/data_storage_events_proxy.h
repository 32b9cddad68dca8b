// Stands between the host's storage subscription and the real receiver of the storage events, so
// that the subscription can end while the host may still deliver events: the host holds the
// proxy, the proxy holds the receiver only by a plain pointer that is cleared when the
// subscription ends. An event is forwarded under the proxy's lock, so clearing the target waits
// for an event in progress; an event without a target answers 0. Any thread.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "storage/data_storage.h"

namespace wz {

class DataStorageEventsProxy : public storage::IDataStorageEvents,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataStorageEvents>;

    explicit DataStorageEventsProxy(oxa::IServiceLocator* locator);

    // `target` (may be null) is not referenced: its owner clears it before it goes. Waits for an
    // event in progress.
    void SetTarget(storage::IDataStorageEvents* target);

    oxa::result_t VerifyStorage(storage::IDataStorage* storage) noexcept override;
    oxa::result_t ChangesCommited(storage::IDataStorage* storage) noexcept override;

private:
    using Event = oxa::result_t (storage::IDataStorageEvents::*)(storage::IDataStorage*) noexcept;

    oxa::result_t Forward(Event event, storage::IDataStorage* storage) noexcept;

    // The lock is held for the whole forwarded call: that is what keeps the target alive.
    helpers::LockedObject<storage::IDataStorageEvents*> m_target{nullptr};
};

} // namespace wz
