/*
 * Answers each ad request by handing it to the session of the user it came from, kept in a map
 * under the bytes of the user's SID. A request finds its session, or has one made from the default
 * settings, and is then judged outside the map lock. A settings change walks the named users and
 * makes, updates or drops their sessions under that lock. Initialize must have stored the services
 * before either path runs, since new sessions and matchers are built from them.
 */
#include "facade_desktop/anti_banner/blocker/banner_blocker.h"

#include "facade_desktop/anti_banner/blocker/anti_banner_session.h"
#include "facade_desktop/anti_banner/blocker/session_settings.h"
#include "facade_desktop/anti_banner/blocker/settings_dump.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/recursive_lock.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wz::anti_banner {
namespace {

using anti_banner_facade::RequestInfo;
using anti_banner_facade::Verdict;

// The SID's bytes, compared as bytes.
using SessionKey = std::string;

// Copies the whole range, so zero bytes inside a SID count, and two keys are equal only when
// length and bytes both agree.
SessionKey KeyOf(const oxa::bytes_t& user)
{
    return {user.begin(), user.end()};
}

class BannerBlocker : public IBannerBlocker,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_banner_facade::IAntiBannerUrlAnalyzer>;

    explicit BannerBlocker(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::BannerBlocker::BannerBlocker",
                           " created");
    }

    void Initialize(BannerBlockerServices services)
    {
        // Later code dereferences the matcher factory without a test of its own, so an empty
        // pointer has to stop the creation here.
        oxa::Check(services.rulesProviderFactory && services.cssBlockingSessionFactory && services.eventSink &&
                   services.urlMatcherFactory && services.urlFactory && services.urlTextNormalizer);
        m_services = std::move(services);
    }

    oxa::result_t AnalyzeUrl(const RequestInfo& request, const oxa::bytes_t& userId, Verdict* verdict) noexcept override
    {
        // Making a session and analysing can throw while this method is noexcept, so both run
        // inside the boundary.
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            auto session = FindSession(userId);
            if (!session) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "No session is found. Create a new one using default settings.");
                // The lock was free after FindSession, so another request may have made the
                // session meanwhile; this call looks again before it makes one.
                session = FindOrCreateSession(userId);
            }
            // No map lock is held here. The local pointer keeps the session alive if SetSettings
            // drops it meanwhile, and a slow analysis holds up no other user's request.
            const auto found = session->Analyze(request);
            if (!found) {
                // No verdict is a result of its own, not a failure, and *verdict stays untouched.
                // A verdict of {Undefined, Undefined} takes the other way and returns Ok.
                return oxa::result::False;
            }
            *verdict = *found;
            return oxa::result::Ok;
        });
    }

    void SetSettings(const TaskSettings& settings) override
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "SetSettings: ", SettingsDump{settings});
        // Sessions that leave the map go after the lock: a going session waits for a selector update
        // under way, and requests need not wait with it.
        std::vector<oxa::objptr_t<AntiBannerSession>> removed;
        // Locals are destroyed in reverse order, so the lock must stay declared after `removed`:
        // it is freed first, and only then does the vector release its sessions.
        const std::lock_guard lock(m_lock);
        // Stored before the test for an empty list, so that a change that names no user still
        // replaces the defaults.
        m_defaultUserSettings = settings.defaultUserSettings;
        if (settings.usersSettings.empty()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "No active users, default settings will be used");
            return;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Apply settings");
        std::set<SessionKey> applied;
        for (const TaskPerUserSettings& entry : settings.usersSettings) {
            auto key = KeyOf(entry.user);
            // A user's first entry is the user's settings; a later one for the same SID is not.
            if (!applied.insert(key).second) {
                // For entries A, B, A the third insert reports a duplicate, and A keeps the
                // settings of its first entry.
                continue;
            }
            const auto session = m_sessions.find(key);
            if (session == m_sessions.end()) {
                // The set took a copy of the key, so it can be moved from here. If the creation
                // throws, the map has gained nothing for this user.
                m_sessions.emplace(std::move(key), CreateSession(entry.user, entry.settings));
            } else if (!entry.settings.enabled) {
                // `removed` takes over the reference before the erase, so that erasing the entry
                // cannot destroy the session under the lock.
                removed.push_back(std::move(session->second));
                m_sessions.erase(session);
            } else {
                // The matchers are built before the session is called, so a list that the factory
                // refuses leaves this session as it was.
                session->second->SetSettings(BuildSessionSettings(*m_services.urlMatcherFactory, entry.settings));
            }
        }
    }

private:
    oxa::objptr_t<AntiBannerSession> FindSession(const oxa::bytes_t& user)
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_sessions.find(KeyOf(user));
        // The caller gets a reference of its own, taken under the lock, or an empty pointer for an
        // unknown user.
        return found == m_sessions.end() ? oxa::objptr_t<AntiBannerSession>() : found->second;
    }

    // Under the map lock, so that a user gets one session and one browser session however many
    // requests come at once.
    oxa::objptr_t<AntiBannerSession> FindOrCreateSession(const oxa::bytes_t& user)
    {
        const std::lock_guard lock(m_lock);
        auto key = KeyOf(user);
        const auto found = m_sessions.find(key);
        if (found != m_sessions.end()) {
            return found->second;
        }
        // If this throws, nothing has been added, and the user's next request tries again.
        auto session = CreateSession(user, m_defaultUserSettings);
        m_sessions.emplace(std::move(key), session);
        return session;
    }

    // Callers hold m_lock and put the result into the map themselves.
    oxa::objptr_t<AntiBannerSession> CreateSession(const oxa::bytes_t& user, const TaskUserSettings& settings) const
    {
        return CreateAntiBannerSession(Locator(), user, BuildSessionSettings(*m_services.urlMatcherFactory, settings),
                                       m_services);
    }

    // Set once by Initialize.
    BannerBlockerServices m_services;
    // Guards the default user settings and the sessions.
    oxa::platform::RecursiveLock m_lock;
    // Until the first SetSettings, new sessions get the values of a default-constructed record.
    TaskUserSettings m_defaultUserSettings;
    std::map<SessionKey, oxa::objptr_t<AntiBannerSession>> m_sessions;
};

} // namespace

oxa::objptr_t<IBannerBlocker> CreateBannerBlocker(oxa::IServiceLocator* locator, BannerBlockerServices services)
{
    return oxa::MakeLocatorObject<IBannerBlocker, BannerBlocker>(locator, std::move(services));
}

} // namespace wz::anti_banner
