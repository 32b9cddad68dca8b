// The frame of a host task whose running state is a registration of its filters with the host's
// HTTP pipeline: the construct and settings interfaces of the feature, the task interface of the
// host's task manager, and the registration the task holds while it runs. The frame answers
// Construct, the reserved slots, and the traces around Start and Stop; the feature says what its
// Start and Stop take and let go, how it takes a settings change, and how it registers its filters
// for given settings (RegisterFilters).
//
// The host's task manager makes Construct, SetSettings, Start and Stop one at a time, so the
// settings are not locked; a lock orders installing and removing the registration, which the
// pipeline's threads never touch. Pipeline threads see only what the filters were made with.
#pragma once

#include "app_core/task_manager/task.h"
#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <memory>
#include <mutex>
#include <utility>

namespace wz::helpers {

// The traces of a task's registration, at the info level.
struct RegistrationTraces
{
    const char* registered;
    const char* unregistered;
    // Whether removing traces even when nothing was registered.
    bool unregisteredWhenNone;
};

template <class ConstructInterface, class SettingsInterface, class Record, class Registration>
class RegisteredTask : public ConstructInterface,
                       public SettingsInterface,
                       public app_core::task_manager::task::ITask,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ConstructInterface, SettingsInterface, app_core::task_manager::task::ITask>;

    // `constructTrace` heads the JSON trace of the construct settings; both texts stay the caller's
    // for the life of the task.
    RegisteredTask(oxa::IServiceLocator* locator, const char* constructTrace, const RegistrationTraces& traces)
        : ObjectRootEx(locator), m_constructTrace(constructTrace), m_traces(traces)
    {}

    // The settings to start with; a null record answers 0x80000072.
    oxa::result_t Construct(const Record* settings) noexcept final
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(settings != nullptr);
            TraceAsJson(Tracer(), Locator(), m_constructTrace, settings, Record::TypeId);
            m_settings = *settings;
        });
    }

    oxa::result_t Reserved4() noexcept final
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t Start() noexcept final
    {
        return oxa::AtBoundary(Tracer(), [&] {
            TraceInfo("Starting...");
            StartFilters();
            TraceInfo("Started");
        });
    }

    oxa::result_t Stop() noexcept final
    {
        return oxa::AtBoundary(Tracer(), [&] {
            TraceInfo("Stopping...");
            StopFilters();
            TraceInfo("Stopped");
        });
    }

    oxa::result_t Reserved5() noexcept final
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t Reserved6() noexcept final
    {
        return oxa::result::NotImplemented;
    }

    // A task let go while registered unregisters before it lets go of anything it or its feature
    // holds: the filters may hold the feature's members.
    void FinalRelease() noexcept
    {
        m_registration.reset();
    }

protected:
    ~RegisteredTask() = default;

    const Record& Settings() const noexcept
    {
        return m_settings;
    }
    // Puts `settings` in force and answers those they replace.
    Record ReplaceSettings(const Record& settings)
    {
        return std::exchange(m_settings, settings);
    }

    void TraceInfo(const char* text) const noexcept
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, text);
    }

    bool Registered() const
    {
        const std::lock_guard lock(m_registrationLock);
        return m_registration != nullptr;
    }

    // Holds `registration`; the one it replaces goes only now, after the new one stands.
    void Install(std::unique_ptr<Registration> registration)
    {
        {
            const std::lock_guard lock(m_registrationLock);
            registration.swap(m_registration);
        }
        registration.reset();
        TraceInfo(m_traces.registered);
    }

    void Unregister()
    {
        std::unique_ptr<Registration> removed;
        {
            const std::lock_guard lock(m_registrationLock);
            removed.swap(m_registration);
        }
        const bool hadOne = removed != nullptr;
        removed.reset();
        if (hadOne || m_traces.unregisteredWhenNone) {
            TraceInfo(m_traces.unregistered);
        }
    }

    // A running task's change to the settings now in force, which replaced `previous`: the
    // registration goes, `apply(settings)` hands the settings to what the filters are made over,
    // and the filters are registered anew. When that fails, `previous` is put back in force, is
    // applied and registered, and the first failure is thrown; what fails in that rollback is
    // traced and left.
    template <class Apply>
    void Reregister(const Record& previous, Apply&& apply)
    {
        Unregister();
        try {
            apply(m_settings);
            Install(RegisterFilters(m_settings));
        } catch (...) {
            static_cast<void>(oxa::AtBoundary(Tracer(), [&] {
                m_settings = previous;
                apply(m_settings);
                Install(RegisterFilters(m_settings));
            }));
            throw;
        }
    }

private:
    // What Start takes and registers; a failure is Start's result.
    virtual void StartFilters() = 0;
    // What Stop removes and lets go.
    virtual void StopFilters() = 0;
    // A new registration of the feature's filters for `settings`.
    virtual std::unique_ptr<Registration> RegisterFilters(const Record& settings) = 0;

    const char* m_constructTrace;
    RegistrationTraces m_traces;
    Record m_settings;
    mutable std::mutex m_registrationLock;
    std::unique_ptr<Registration> m_registration;
};

} // namespace wz::helpers
