// The time-zone manager of the time-control object (ILocalTimeZoneManager): compares the system's
// current bias with the one kept in the host's persistent storage, and stores the current one.
// Holds the storage and the bias getter it was made with; any thread, the storage orders the calls.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "services/time_control/local_time_zone_api_getter.h"
#include "storage/persistent_storage.h"
#include "wz/time_control/time_control.h"

#include <memory>

namespace wz::time_control {

class LocalTimeZoneManager : public ILocalTimeZoneManager,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ILocalTimeZoneManager>;

    // Takes the allocator and the tracer from `locator`.
    LocalTimeZoneManager(oxa::IServiceLocator* locator, oxa::objptr_t<storage::IPersistentStorage> storage,
                         std::shared_ptr<services::time_control_internal::ILocalTimeZoneApiGetter> biasGetter);

    oxa::result_t IsTimeZoneChanged() noexcept override;
    oxa::result_t SaveCurrentTimeZone() noexcept override;

private:
    const oxa::objptr_t<storage::IPersistentStorage> m_storage;
    const std::shared_ptr<services::time_control_internal::ILocalTimeZoneApiGetter> m_biasGetter;
};

} // namespace wz::time_control
