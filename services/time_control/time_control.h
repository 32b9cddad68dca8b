// The trusted time (class 0x0F230C9F, wz/time_control/time_control.h): the object that the host
// creates, configures and asks for the current time. Each SetSettings builds a new multisource
// (its sources, fallback, cache and update task on the host's timer) and swaps it in; the events
// provider and its subscribers outlive every multisource. The time-zone manager and the converter
// are made with the object, over the host's persistent storage.
//
// Any thread. The multisource lock is held for the whole of GetDateTime and for the swap; the
// previous multisource is destroyed after that lock is released, so that a pass still running on
// the timer's thread may call back into the object while its update task is taken off the timer.
#pragma once

#include "internal/oxa/object_base.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "services/time_control/local_time_zone_api_getter.h"
#include "services/time_control/multisource/synchronization_events_provider.h"
#include "services/time_control/multisource/time_control_multisource.h"
#include "wz/time_control/settings.h"
#include "wz/time_control/time_control.h"

#include <cstdint>
#include <memory>

namespace wz::time_control {

class TimeControl : public ILocalTimeZone,
                    public IDateTimeProvider,
                    public ICurrentTimeProvider2,
                    public ISettings,
                    public IConstruct,
                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ILocalTimeZone, IDateTimeProvider, ICurrentTimeProvider,
                                          ICurrentTimeProvider2, ISettings, IConstruct>;

    // The persistent storage of `locator` is mandatory (GetInterfaceException).
    explicit TimeControl(oxa::IServiceLocator* locator);

    // ILocalTimeZone
    oxa::result_t GetDateTimeConverter(IDateTimeConverter** converter) noexcept override;
    oxa::result_t GetLocalTimeZoneManager(ILocalTimeZoneManager** manager) noexcept override;

    // IDateTimeProvider: 0x8000006B, `time` untouched, before the first settings.
    oxa::result_t GetDateTime(std::uint64_t* time) noexcept override;

    // ICurrentTimeProvider2
    oxa::result_t GetCurrentTime(std::uint64_t* time) noexcept override;
    oxa::result_t CheckSynchronized() noexcept override;
    oxa::result_t SubscribeTimeSynchronized(ITimeSynchronizationEvents* sink) noexcept override;
    oxa::result_t UnsubscribeTimeSynchronized(ITimeSynchronizationEvents* sink) noexcept override;

    // ISettings
    oxa::result_t SetSettings(const TimeControlSettings* settings) noexcept override;

    // IConstruct
    oxa::result_t Construct(const TimeControlSettings* settings) noexcept override;

private:
    const std::shared_ptr<services::time_control_internal::ILocalTimeZoneApiGetter> m_biasGetter;
    const std::shared_ptr<services::time_control_internal::SynchronizationEventsProvider> m_events;

    oxa::platform::RecursiveLock m_multisourceLock;
    // None before the first SetSettings.
    std::unique_ptr<services::time_control_internal::TimeControlMultisource> m_multisource;

    oxa::platform::RecursiveLock m_converterLock;
    oxa::objptr_t<IDateTimeConverter> m_converter;

    oxa::platform::RecursiveLock m_managerLock;
    oxa::objptr_t<ILocalTimeZoneManager> m_manager;
};

} // namespace wz::time_control
