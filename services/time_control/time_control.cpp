/*
 * Implements the object that callers ask for the time. SetSettings builds sources and a fallback,
 * wraps them in a multisource and swaps it in; GetDateTime reads that multisource and uses the
 * fallback until a synchronized time exists. Most entry points run their body inside AtBoundary,
 * so that exceptions stay within these noexcept methods. The multisource, the converter and the
 * manager each have a lock of their own, while subscriptions go straight to the shared events
 * provider.
 */
#include "services/time_control/time_control.h"

#include "internal/helpers/storage/stored_value.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "services/time_control/date_time_converter.h"
#include "services/time_control/http/time_control_http.h"
#include "services/time_control/local_time_zone_manager.h"
#include "services/time_control/ntp/time_control_ntp.h"
#include "services/time_control/settings_text.h"
#include "services/time_control/sources/time_control_active_directory.h"
#include "services/time_control/sources/time_control_system.h"
#include "services/time_control/sources/time_source.h"
#include "storage/persistent_storage.h"

#include <mutex>
#include <utility>

namespace wz::time_control {
namespace {

namespace internal = services::time_control_internal;

// A pass asked for by a caller that found no synchronized time runs at once.
constexpr std::uint32_t ImmediatePassDelayMs = 0;

// The order of the list is the order of asking: the domain first, then the NTP servers, then the
// HTTP ones, each group as the settings list it. A pass stops at the first answer, so moving a
// group changes which source wins.
internal::TimeSources MakeSources(oxa::IServiceLocator* locator, oxa::ITracer* tracer,
                                  const TimeSourcesSettings& settings)
{
    internal::TimeSources sources;
    if (settings.enabledActiveDirectory) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Creating Active Directory Time Source");
        // Making the accessor loads the system's functions and may throw; SetSettings then ends
        // before its swap, and the multisource in force stays.
        sources.push_back(std::make_unique<internal::TimeControlActiveDirectory>(
            std::make_shared<internal::ActiveDirectoryApiAccessor>()));
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Info,
                       "Creating Ntp Time Sources: ", static_cast<std::uint32_t>(settings.ntpSettings.size()),
                       " different settings given");
    for (const NtpServerSettings& ntp : settings.ntpSettings) {
        sources.push_back(std::make_unique<internal::TimeControlNtp>(ntp));
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Info,
                       "Creating Http Time Source: ", static_cast<std::uint32_t>(settings.httpSettings.size()),
                       " different settings given");
    for (const HttpTimeServerSettings& http : settings.httpSettings) {
        sources.push_back(std::make_unique<internal::TimeControlHttp>(locator, http));
    }
    return sources;
}

} // namespace

// Members are initialized in the order the class declares them, so m_biasGetter has to stay
// declared before m_manager, which is made with it.
TimeControl::TimeControl(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_biasGetter(std::make_shared<internal::LocalTimeZoneApiGetter>()),
      m_events(std::make_shared<internal::SynchronizationEventsProvider>()),
      m_converter(oxa::CreateObject<IDateTimeConverter, DateTimeConverter>(
          Locator(), Locator(), oxa::GetInterface<storage::IPersistentStorage>(Locator()))),
      m_manager(oxa::CreateObject<ILocalTimeZoneManager, LocalTimeZoneManager>(
          Locator(), Locator(), oxa::GetInterface<storage::IPersistentStorage>(Locator()), m_biasGetter))
{}

oxa::result_t TimeControl::GetDateTimeConverter(IDateTimeConverter** converter) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(converter != nullptr);
        // A copy of the pointer is detached into the output: the caller receives a reference of
        // its own to release, and m_converter keeps the object alive.
        const std::lock_guard lock(m_converterLock);
        *converter = oxa::objptr_t<IDateTimeConverter>(m_converter).Detach();
    });
}

oxa::result_t TimeControl::GetLocalTimeZoneManager(ILocalTimeZoneManager** manager) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(manager != nullptr);
        // The caller owns the returned reference here too; m_manager stays set for later calls.
        const std::lock_guard lock(m_managerLock);
        *manager = oxa::objptr_t<ILocalTimeZoneManager>(m_manager).Detach();
    });
}

oxa::result_t TimeControl::GetDateTime(std::uint64_t* time) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(time != nullptr);
        const std::lock_guard lock(m_multisourceLock);
        if (!m_multisource) {
            return oxa::result::NotInitialized;
        }
        std::uint64_t now = 0;
        // Without a synchronized time the caller still gets an answer at once, from the fallback,
        // and a pass is requested for the benefit of later calls. The result goes through `now`,
        // so `*time` is not written if the fallback or the scheduling throws.
        if (!m_multisource->Get(now)) {
            oxa::Check(m_multisource->GetFallbackTime(now));
            m_multisource->Schedule(ImmediatePassDelayMs);
        }
        *time = now;
        return oxa::result::Ok;
    });
}

oxa::result_t TimeControl::GetCurrentTime(std::uint64_t* time) noexcept
{
    // CheckResult raises a failed code as an exception for the boundary to handle; the null test
    // on `time` is left to GetDateTime.
    return oxa::AtBoundary(Tracer(), [&] { oxa::CheckResult(GetDateTime(time)); });
}

oxa::result_t TimeControl::CheckSynchronized() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const std::lock_guard lock(m_multisourceLock);
        // Before the first settings this answers False, where GetDateTime answers NotInitialized;
        // the pointer is tested first because it is still null then.
        return m_multisource && m_multisource->IsSynchronized() ? oxa::result::Ok : oxa::result::False;
    });
}

oxa::result_t TimeControl::SubscribeTimeSynchronized(ITimeSynchronizationEvents* sink) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(sink != nullptr);
        // Needs no multisource and takes no multisource lock: a sink may subscribe before the
        // first settings and stays subscribed when they are replaced.
        m_events->Subscribe(sink);
    });
}

oxa::result_t TimeControl::UnsubscribeTimeSynchronized(ITimeSynchronizationEvents* sink) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(sink != nullptr);
        m_events->Unsubscribe(sink);
    });
}

oxa::result_t TimeControl::SetSettings(const TimeControlSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "SetSettings for time control: ", *settings);

        internal::TimeSources sources;
        std::unique_ptr<internal::ITimeControl> fallback;
        // With the system time only, `sources` stays empty, so a pass has nothing to ask and the
        // fallback follows the clock. Otherwise the fallback starts from the clock as it is now
        // and advances with the uptime.
        if (settings->useSystemTimeOnly) {
            fallback = std::make_unique<internal::TimeControlSystemNative>();
        } else {
            sources = MakeSources(Locator(), Tracer(), settings->sources);
            fallback = std::make_unique<internal::TimeControlSystem>();
        }
        // Built before the lock is taken: a failure up to here changes nothing in the object, and
        // callers of GetDateTime do not wait for the construction.
        auto replaced = std::make_unique<internal::TimeControlMultisource>(
            Locator(), std::move(sources), std::move(fallback), settings->sources.cacheSettings, m_events);
        {
            // The first pass is scheduled only once the new sources answer: a sink that it tells
            // asks for the time, which must not find the old sources, or none.
            const std::lock_guard lock(m_multisourceLock);
            // From here `replaced` holds the previous multisource, or null on the first call.
            m_multisource.swap(replaced);
            try {
                m_multisource->Schedule(settings->firstUpdateDelayMs);
            } catch (...) {
                // A timer that refuses leaves the settings that were in force.
                m_multisource.swap(replaced);
                // After the swap back, `replaced` owns the new multisource. It is declared outside
                // the locked block, so unwinding releases the lock before destroying it.
                throw;
            }
        }
        // Taking the old update task off the timer waits for a pass under way, which may itself
        // ask for the time: the lock has to be free by then.
        replaced.reset();
    });
}

oxa::result_t TimeControl::Construct(const TimeControlSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const auto storage = oxa::GetInterface<storage::IPersistentStorage>(Locator());
        std::int32_t stored = 0;
        // Only the presence of a stored bias matters, not its value: an existing one is kept, and
        // the current bias is written and committed only when none could be read.
        if (!oxa::wrappers::TryReadInt32(*storage, internal::LocalTimeZoneBiasName, stored)) {
            oxa::wrappers::WriteInt32(*storage, internal::LocalTimeZoneBiasName, m_biasGetter->GetBias());
            oxa::wrappers::CommitStorage(*storage);
        }
        // Comes last, so a bias written above stays in the storage even if the settings are
        // refused.
        return SetSettings(settings);
    });
}

} // namespace wz::time_control
