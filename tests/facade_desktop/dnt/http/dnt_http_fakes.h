// Host-side stand-ins of the Do Not Track HTTP tests: the facade's session factory and sessions,
// whose engine answers are scripted, the parent-page provider, a recording event dispatcher, and
// a probe that sits between the pipeline and a factory under test to count what the factory does
// with its session. Each keeps what it was asked under a lock; the test reads between exchanges.
#pragma once

#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt/events.h"
#include "wz/dnt/parent_page.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests::dnt {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

// What the engine makes of one exchange.
struct EngineScript
{
    // Returned after the other effects of ProcessRequest, so a scripted failure still blocks the
    // exchange and still sets the output values.
    oxa::result_t processRequest = oxa::result::Ok;
    oxa::result_t processResponse = oxa::result::Ok;
    // With a failure here, GetVerdict leaves the caller's verdict as it was handed in.
    oxa::result_t getVerdict = oxa::result::Ok;
    // Given back for each request whose header and controller are present, whatever processRequest
    // says.
    bool needsResponse = false;
    // The engine answers the request in the server's place.
    bool replaces = false;
    // Handed out only when getVerdict is a success.
    wz::dnt_engine::DntVerdict verdict{};
};

// Plays back its own copy of a script and keeps the order of the calls. Each method notes its name
// before it checks its arguments, so refused calls show up in Calls() too.
class FakeDntSession final : public host::HostObject<wz::dnt_facade::IDntSession>
{
public:
    explicit FakeDntSession(EngineScript script) : m_script(std::move(script))
    {}

    // Null header or controller is answered with InvalidArgument before any output is written.
    // `replaced` is written only when the script replaces the answer; otherwise the caller's
    // initial value stands.
    oxa::result_t ProcessRequest(http::IRequestMessageHeader* header, pipeline::IRequestSessionController* controller,
                                 bool* replaced, bool* needsResponse) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            Note("request");
            if (header == nullptr || controller == nullptr) {
                return oxa::result::InvalidArgument;
            }
            if (m_script.replaces) {
                // Block wants a place for a status, but the script has no use for it, and the code
                // that Block returns does not change this method's answer.
                std::uint32_t status = 0;
                controller->Block(&status);
                *replaced = true;
            }
            *needsResponse = m_script.needsResponse;
            return m_script.processRequest;
        });
    }
    oxa::result_t ProcessResponse(http::IRequestMessageHeader* requestHeader,
                                  http::IResponseMessageHeader* responseHeader,
                                  pipeline::IResponseSessionController* controller) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            Note("response");
            if (requestHeader == nullptr || responseHeader == nullptr || controller == nullptr) {
                return oxa::result::InvalidArgument;
            }
            return m_script.processResponse;
        });
    }
    // The verdict goes both ways: what the caller put in is kept for HandedIn(), then it is
    // overwritten with the scripted one. This lets a test check the state in which the caller
    // passes it.
    oxa::result_t GetVerdict(wz::dnt_facade::DntVerdict* verdict) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // Comes before the lock below, because Note takes the same mutex and a std::mutex must
            // not be locked twice by one thread.
            Note("verdict");
            {
                const std::lock_guard lock(m_mutex);
                m_handedIn.push_back(*verdict);
            }
            // Checked after the argument was kept, so HandedIn() also counts the calls that fail.
            if (oxa::Failed(m_script.getVerdict)) {
                return m_script.getVerdict;
            }
            *verdict = m_script.verdict;
            return oxa::result::Ok;
        });
    }

    // The calls in order: "request", "response", "verdict".
    std::vector<std::string> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // What GetVerdict was handed before it answered.
    std::vector<wz::dnt_facade::DntVerdict> HandedIn() const
    {
        const std::lock_guard lock(m_mutex);
        return m_handedIn;
    }

private:
    // Locks by itself, so call it only where the mutex is not held.
    void Note(const char* call)
    {
        const std::lock_guard lock(m_mutex);
        m_calls.emplace_back(call);
    }

    // Never changes after construction, so the methods read it without the lock.
    const EngineScript m_script;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<wz::dnt_facade::DntVerdict> m_handedIn;
};

// Every session it opens follows `script`; the sessions stay with the factory for the test.
class FakeSessionFactory final : public host::HostObject<wz::dnt_facade::IDntSessionFactory>
{
public:
    // Notes the address first, so a refused creation appears in Urls() as well. A new session
    // copies the script as it is at that moment; changing `script` later affects only sessions
    // opened afterwards.
    oxa::result_t CreateSession(const oxa::string16_t& url, wz::dnt_facade::IDntSession** session) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            m_urls.emplace_back(url.view());
            if (oxa::Failed(failure)) {
                return failure;
            }
            // The factory owns the session through a unique_ptr, so its address stays the same
            // when the vector grows. The caller gets a counted reference on top of that, which
            // ends a use of the session but not the session itself.
            m_sessions.push_back(std::make_unique<FakeDntSession>(script));
            *session = oxa::objptr_t<wz::dnt_facade::IDntSession>(m_sessions.back().get()).Detach();
            return oxa::result::Ok;
        });
    }

    std::vector<std::u16string> Urls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_urls;
    }
    // The index counts opened sessions, not addresses: after one refused and one successful
    // creation, Urls() has two entries and the session is Session(0). An index out of range throws
    // from at().
    FakeDntSession& Session(std::size_t index) const
    {
        const std::lock_guard lock(m_mutex);
        return *m_sessions.at(index);
    }
    // Whether a session is still held by anyone but the factory.
    bool SessionsReleased() const
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& session : m_sessions) {
            // The factory's own hold is a unique_ptr and does not count as a reference, so zero
            // means that all outside users have let go. With no session opened the answer is true.
            if (session->References() != 0) {
                return false;
            }
        }
        return true;
    }

    // `script` and `failure` are plain members that CreateSession reads, so set them while no
    // exchange is running.
    EngineScript script;
    oxa::result_t failure = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_urls;
    std::vector<std::unique_ptr<FakeDntSession>> m_sessions;
};

// Holds the addresses as standard strings, so a test can keep and compare events without depending
// on the strings passed to SendEvent.
struct SentEvent
{
    wz::dnt_engine::DntVerdict verdict{};
    std::u16string pageUrl;
    std::u16string requestUrl;
};

// Keeps each event before it answers, so events are recorded even when `answer` is a failure and a
// test can see that the sender did try.
class RecordingDispatcher final : public host::HostObject<wz::dnt::IDntEventDispatcher>
{
public:
    oxa::result_t SendEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                            const oxa::string16_t& requestUrl) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back({verdict, std::u16string(pageUrl.view()), std::u16string(requestUrl.view())});
        return answer;
    }

    std::vector<SentEvent> Events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    oxa::result_t answer = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<SentEvent> m_events;
};

// Answers every question with `answer`, and with `page` when that is a success.
class FakeParentPages final : public host::HostObject<wz::dnt::IDntParentPageUrlProvider>
{
public:
    // Keeps referer and process id together as one question. On a failure code `url` is not
    // written, so the caller's value remains.
    oxa::result_t GetParentPageUrl(const oxa::string8_t& referer, std::uint32_t processId,
                                   oxa::string8_t* url) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            m_asked.emplace_back(std::string(referer.view()), processId);
            if (oxa::Succeeded(answer)) {
                *url = page.c_str();
            }
            return answer;
        });
    }

    std::vector<std::pair<std::string, std::uint32_t>> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    oxa::result_t answer = oxa::result::Ok;
    // Empty unless a test sets it, in which case a successful answer carries an empty address.
    std::string page;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::uint32_t>> m_asked;
};

// Forwards to the pipeline's controller and counts LetGo.
class CountingController final : public host::HostObject<pipeline::IRequestSessionController>
{
public:
    // Holds a reference to the inner controller for as long as this object exists, so forwarding
    // stays valid after the probe has given back its own.
    explicit CountingController(pipeline::IRequestSessionController* inner) : m_inner(inner)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return m_inner->Reserved3();
    }
    oxa::result_t Block(std::uint32_t* status) noexcept override
    {
        return m_inner->Block(status);
    }
    oxa::result_t LetGo() noexcept override
    {
        // Counts the call itself, before the pipeline's controller has had a chance to refuse it.
        ++letGoCalls;
        return m_inner->LetGo();
    }
    oxa::result_t Replace(http::IHttpMessage* message, std::uint32_t* status,
                          pipeline::IFilter* collector) noexcept override
    {
        return m_inner->Replace(message, status, collector);
    }
    oxa::result_t SetResponse(http::IHttpMessage* message) noexcept override
    {
        return m_inner->SetResponse(message);
    }

    // Atomic, so it can be read without a lock.
    std::atomic<int> letGoCalls{0};

private:
    oxa::objptr_t<pipeline::IRequestSessionController> m_inner;
};

// Forwards to the pipeline's session, handing out the counting controller, and counts the reads
// of the request header (the request line and the referer are read through it).
class RequestSessionProbe final : public host::HostObject<pipeline::IRequestFilterSession>
{
public:
    // Fetches the controller once, up front, whether or not the factory will ask for it. If that
    // fails, the wrapper is made around a null pointer, but GetController then answers the kept
    // code and never hands it out.
    explicit RequestSessionProbe(pipeline::IRequestFilterSession* inner) : m_inner(inner)
    {
        pipeline::IRequestSessionController* controller = nullptr;
        m_controllerAnswer = inner->GetController(&controller);
        m_controller = std::make_unique<CountingController>(controller);
        if (controller != nullptr) {
            // GetController gave out one reference and the wrapper has taken its own, so the first
            // is returned here. Without this the pipeline's controller would keep one reference
            // too many.
            controller->Release();
        }
    }

    oxa::result_t GetConnection(http::IHttpConnection** connection) noexcept override
    {
        return m_inner->GetConnection(connection);
    }
    // Gives out the same counting controller on each call, with a new reference, so LetGoCalls()
    // adds up the calls made through all of them.
    oxa::result_t GetController(pipeline::IRequestSessionController** controller) noexcept override
    {
        if (oxa::Failed(m_controllerAnswer)) {
            return m_controllerAnswer;
        }
        *controller = oxa::objptr_t<pipeline::IRequestSessionController>(m_controller.get()).Detach();
        return oxa::result::Ok;
    }
    oxa::result_t GetRequestHeader(http::IRequestMessageHeader** header) noexcept override
    {
        // Counts attempts, including those the pipeline's session answers with an error.
        ++headerReads;
        return m_inner->GetRequestHeader(header);
    }
    oxa::result_t GetUrl(http::IRequestUrl** url) noexcept override
    {
        return m_inner->GetUrl(url);
    }
    oxa::result_t GetFlags(std::uint32_t* flags) noexcept override
    {
        return m_inner->GetFlags(flags);
    }
    oxa::result_t SetContext(oxa::IObject* context) noexcept override
    {
        return m_inner->SetContext(context);
    }

    int LetGoCalls() const noexcept
    {
        return m_controller->letGoCalls.load();
    }
    // True only when neither the session nor its controller is referenced from outside. Both live
    // inside this probe, so a user that kept either would be left with a dangling pointer once the
    // probe is gone.
    bool Released() const noexcept
    {
        return References() == 0 && m_controller->References() == 0;
    }

    std::atomic<int> headerReads{0};

private:
    oxa::objptr_t<pipeline::IRequestFilterSession> m_inner;
    oxa::result_t m_controllerAnswer = oxa::result::Ok;
    std::unique_ptr<CountingController> m_controller;
};

} // namespace wz::tests::dnt
