#include "host/web_session_monitor.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

using browser_integration::web_session_monitor::IWebSession;
using browser_integration::web_session_monitor::IWebSessionMonitor;
using browser_integration::web_session_monitor::IWebSessionMonitorEvents2;
using browser_integration::web_session_monitor::SessionId;
using Sink = oxa::objptr_t<IWebSessionMonitorEvents2>;
using Event = oxa::result_t (IWebSessionMonitorEvents2::*)(IWebSession*) noexcept;

constexpr std::size_t Calls = 3;

// Kept apart from the sinks, so that a session that a sink keeps holds no sink.
class Failures
{
public:
    oxa::result_t Of(WebSessionMonitorCall call) const noexcept
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return m_codes.at(static_cast<std::size_t>(call)).load();
    }
    void Set(WebSessionMonitorCall call, oxa::result_t code) noexcept
    {
        m_codes.at(static_cast<std::size_t>(call)) = code;
    }

private:
    std::array<std::atomic<oxa::result_t>, Calls> m_codes{};
};

using SharedFailures = std::shared_ptr<Failures>;

class Session : public IWebSession, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebSession>;

    Session(SharedFailures failures, std::u16string url, const SessionId& id)
        : m_failures(std::move(failures)), m_url(std::move(url)), m_id(id)
    {}

    oxa::result_t GetUrl(oxa::string16_t* url) noexcept override
    {
        if (url == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_failures->Of(WebSessionMonitorCall::SessionUrl);
            failure != oxa::result::Ok) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] { *url = oxa::string16_t(std::u16string_view(m_url)); });
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetId(SessionId* id) noexcept override
    {
        if (id == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *id = m_id;
        return oxa::result::Ok;
    }

private:
    const SharedFailures m_failures;
    const std::u16string m_url;
    const SessionId m_id;
};

// The subscribed sinks, and the calls to them in progress, which Unsubscribe waits for. A call holds
// its own reference to its sink and gives it up before it counts as ended, so that no announcement
// holds a sink once Unsubscribe has returned.
class Sinks
{
public:
    explicit Sinks(SharedFailures failures) : m_failures(std::move(failures))
    {}

    oxa::result_t Subscribe(IWebSessionMonitorEvents2* events)
    {
        if (const oxa::result_t failure = m_failures->Of(WebSessionMonitorCall::Subscribe);
            failure != oxa::result::Ok) {
            return failure;
        }
        const std::lock_guard lock(m_mutex);
        m_subscriptions.push_back({++m_lastSerial, Sink(events)});
        return oxa::result::Ok;
    }

    oxa::result_t Unsubscribe(IWebSessionMonitorEvents2* events)
    {
        const oxa::result_t failure = m_failures->Of(WebSessionMonitorCall::Unsubscribe);
        // Released after the lock: the sink may go with it.
        Sink removed;
        {
            std::unique_lock lock(m_mutex);
            const auto found =
                std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                             [events](const Subscription& listed) { return listed.sink.Get() == events; });
            if (found == m_subscriptions.end()) {
                return failure != oxa::result::Ok ? failure : oxa::result::NotFound;
            }
            const Serial serial = found->serial;
            removed = std::move(found->sink);
            m_subscriptions.erase(found);
            // A sink that unsubscribes from inside its own call would wait for itself; that call
            // keeps its reference until it returns.
            m_callEnded.wait(lock, [&] {
                return std::none_of(m_calls.begin(), m_calls.end(), [&](const Call& call) {
                    return call.serial == serial && call.thread != std::this_thread::get_id();
                });
            });
        }
        return failure;
    }

    // Calls `event` of every sink subscribed when it starts, in subscription order, with a new
    // session; a sink that goes meanwhile is skipped. No lock is held while a sink runs.
    std::vector<oxa::result_t> Announce(Event event, const std::u16string& url, const SessionId& id)
    {
        const oxa::objptr_t<IWebSession> session = MakeSession(url, id);
        Serial last = 0;
        {
            const std::lock_guard lock(m_mutex);
            last = m_lastSerial;
        }
        std::vector<oxa::result_t> results;
        for (Serial done = 0;;) {
            const CallInProgress call = BeginCall(done, last);
            if (!call.Begun()) {
                return results;
            }
            done = call.Position();
            results.push_back(call.Run(event, session.Get()));
        }
    }

    std::size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_subscriptions.size();
    }

private:
    // Subscriptions are numbered in order, so that an announcement finds its place in the list
    // again after the list has changed, and knows which sinks came after it started.
    using Serial = std::uint64_t;

    struct Subscription
    {
        Serial serial;
        Sink sink;
    };

    struct Call
    {
        Serial serial;
        std::thread::id thread;
    };

    // One sink's call, counted in m_calls from BeginCall on; its end releases the sink first.
    class CallInProgress
    {
    public:
        CallInProgress(Sinks* sinks, Serial serial, Sink sink)
            : m_sinks(sinks), m_serial(serial), m_sink(std::move(sink))
        {}
        CallInProgress(const CallInProgress&) = delete;
        CallInProgress& operator=(const CallInProgress&) = delete;
        ~CallInProgress()
        {
            if (!m_sink) {
                return;
            }
            m_sink.Reset();
            m_sinks->EndCall(m_serial);
        }

        bool Begun() const noexcept
        {
            return static_cast<bool>(m_sink);
        }
        Serial Position() const noexcept
        {
            return m_serial;
        }
        oxa::result_t Run(Event event, IWebSession* session) const noexcept
        {
            return (m_sink.Get()->*event)(session);
        }

    private:
        Sinks* const m_sinks;
        const Serial m_serial;
        Sink m_sink;
    };

    // A session answers only the ID 0, having no interface ID of its own.
    oxa::objptr_t<IWebSession> MakeSession(const std::u16string& url, const SessionId& id) const
    {
        oxa::Object<Session, oxa::SimpleObjectFactory>* created = nullptr;
        oxa::CheckResult(oxa::CreateSimpleObject<Session>(nullptr, &created, m_failures, url, id));
        return oxa::objptr_t<IWebSession>::Adopt(created);
    }

    // The first sink still subscribed after `done` and no later than `last`, its call counted as in
    // progress; no sink when there is none.
    CallInProgress BeginCall(Serial done, Serial last)
    {
        const std::lock_guard lock(m_mutex);
        const auto next = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                                       [done](const Subscription& listed) { return listed.serial > done; });
        if (next == m_subscriptions.end() || next->serial > last) {
            return {this, 0, nullptr};
        }
        m_calls.push_back({next->serial, std::this_thread::get_id()});
        return {this, next->serial, next->sink};
    }

    void EndCall(Serial serial)
    {
        {
            const std::lock_guard lock(m_mutex);
            const auto call = std::find_if(m_calls.begin(), m_calls.end(), [serial](const Call& running) {
                return running.serial == serial && running.thread == std::this_thread::get_id();
            });
            m_calls.erase(call);
        }
        m_callEnded.notify_all();
    }

    const SharedFailures m_failures;
    mutable std::mutex m_mutex;
    std::condition_variable m_callEnded;
    Serial m_lastSerial = 0;
    std::vector<Subscription> m_subscriptions;
    std::vector<Call> m_calls;
};

using SharedSinks = std::shared_ptr<Sinks>;

class MonitorObject : public IWebSessionMonitor, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebSessionMonitor>;

    explicit MonitorObject(SharedSinks sinks) : m_sinks(std::move(sinks))
    {}

    oxa::result_t Subscribe(IWebSessionMonitorEvents2* events) noexcept override
    {
        if (events == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] { return m_sinks->Subscribe(events); });
    }
    oxa::result_t Unsubscribe(IWebSessionMonitorEvents2* events) noexcept override
    {
        if (events == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] { return m_sinks->Unsubscribe(events); });
    }

private:
    const SharedSinks m_sinks;
};

} // namespace

// The sinks, shared with the monitor object, which the module may hold beyond its owner.
class WebSessionMonitorState
{
public:
    WebSessionMonitorState()
        : m_failures(std::make_shared<Failures>()),
          m_sinks(std::make_shared<Sinks>(m_failures)),
          m_monitor(oxa::CreateObject<IWebSessionMonitor, MonitorObject>(nullptr, m_sinks))
    {}

    Failures& Failing() const noexcept
    {
        return *m_failures;
    }
    Sinks& Subscribed() const noexcept
    {
        return *m_sinks;
    }
    IWebSessionMonitor* Service() const noexcept
    {
        return m_monitor.Get();
    }

private:
    const SharedFailures m_failures;
    const SharedSinks m_sinks;
    const oxa::objptr_t<IWebSessionMonitor> m_monitor;
};

WebSessionMonitor::WebSessionMonitor() : m_state(std::make_shared<WebSessionMonitorState>())
{}

WebSessionMonitor::~WebSessionMonitor() = default;

IWebSessionMonitor* WebSessionMonitor::Monitor() const noexcept
{
    return m_state->Service();
}

void WebSessionMonitor::PublishIn(ServiceLocator& locator) const
{
    locator.Publish<IWebSessionMonitor>(m_state->Service());
}

void WebSessionMonitor::Fail(WebSessionMonitorCall call, oxa::result_t code)
{
    m_state->Failing().Set(call, code);
}

std::size_t WebSessionMonitor::SubscriberCount() const
{
    return m_state->Subscribed().Count();
}

std::vector<oxa::result_t> WebSessionMonitor::CreateSession(const std::u16string& url, const SessionId& id)
{
    return m_state->Subscribed().Announce(&IWebSessionMonitorEvents2::OnSessionCreated, url, id);
}

std::vector<oxa::result_t> WebSessionMonitor::ActivateSession(const std::u16string& url, const SessionId& id)
{
    return m_state->Subscribed().Announce(&IWebSessionMonitorEvents2::OnSessionActivated, url, id);
}

std::vector<oxa::result_t> WebSessionMonitor::DeactivateSession(const std::u16string& url, const SessionId& id)
{
    return m_state->Subscribed().Announce(&IWebSessionMonitorEvents2::OnSessionDeactivated, url, id);
}

std::vector<oxa::result_t> WebSessionMonitor::CloseSession(const std::u16string& url, const SessionId& id)
{
    return m_state->Subscribed().Announce(&IWebSessionMonitorEvents2::OnSessionClosed, url, id);
}

} // namespace wz::host
