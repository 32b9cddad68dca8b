// The converter of the time-control object (IDateTimeConverter): moves wall-clock times between the
// zone whose bias the host's persistent storage keeps and the system's current zone. Times are
// FILETIME ticks; a conversion keeps whole microseconds and drops the 100-ns digit below them.
// Holds the storage it was made with; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "storage/persistent_storage.h"
#include "wz/time_control/time_control.h"

#include <cstdint>

namespace wz::time_control {

class DateTimeConverter : public IDateTimeConverter,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDateTimeConverter>;

    // Takes the allocator and the tracer from `locator`.
    DateTimeConverter(oxa::IServiceLocator* locator, oxa::objptr_t<storage::IPersistentStorage> storage);

    oxa::result_t ToSystemTimeZone(const std::uint64_t* time, std::uint64_t* converted) noexcept override;
    oxa::result_t FromSystemTimeZone(const std::uint64_t* time, std::uint64_t* converted) noexcept override;

private:
    const oxa::objptr_t<storage::IPersistentStorage> m_storage;
};

} // namespace wz::time_control
