/*
 * A four-state machine under one lock decides who acts on a cloud answer. While the session lives,
 * answers are only stored, and GetResponse marks a valid one as taken. OnSessionEnded then settles
 * whether an untaken answer is left over, and OnResponseReceived settles one that arrives later.
 * Both move the state and compare categories under the lock, then dispatch the missed detection
 * after unlocking. Initialize has to run before the listener is handed to the cloud, since it
 * writes its fields without the lock.
 */
#include "facade_desktop/web_site_blocker/response_listener.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <mutex>
#include <utility>

namespace wz::web_site_blocker::detail {
namespace {

using url_reputation::wcc::Response;

[[noreturn]] void ThrowUnexpectedCall()
{
    throw oxa::RuntimeError(u"Unexpected call for current state");
}

// What the session's call gets once the session is no longer alive: the failure of the request,
// traced without `lock`, or an unexpected call.
oxa::result_t AnswerAfterSession(ListenerState state, std::unique_lock<oxa::platform::RecursiveLock>& lock,
                                 oxa::ITracer* tracer)
{
    // SessionEnded and LateAnswerHandled both follow an earlier OnSessionEnded, so reaching here
    // with either means that the session called again after its own end.
    if (state != ListenerState::RequestFailed) {
        ThrowUnexpectedCall();
    }
    lock.unlock();
    oxa::tracer::Trace(tracer, oxa::trace_level::Error, "State FAIL");
    return oxa::result::UnspecifiedError;
}

} // namespace

ResponseListener::ResponseListener(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void ResponseListener::Initialize(oxa::string16_t url, std::uint32_t processId,
                                  oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> dispatchers,
                                  oxa::objptr_t<IProhibitedIntersectionProvider> prohibited)
{
    oxa::Check(dispatchers && prohibited);
    m_url = std::move(url);
    m_processId = processId;
    m_dispatchers = std::move(dispatchers);
    m_prohibited = std::move(prohibited);
}

oxa::result_t ResponseListener::GetResponse(Response& answer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        std::unique_lock lock(m_lock);
        if (m_state != ListenerState::SessionAlive) {
            return AnswerAfterSession(m_state, lock, Tracer());
        }
        answer = m_answer;
        // Handing out an invalid answer does not count as taking one. If the session saw only the
        // empty answer and a valid one comes before it ends, the flag is still false and that
        // answer is late.
        m_answerTaken = m_answer.isValid;
        return oxa::result::Ok;
    });
}

oxa::result_t ResponseListener::OnSessionEnded() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        std::unique_lock lock(m_lock);
        if (m_state != ListenerState::SessionAlive) {
            return AnswerAfterSession(m_state, lock, Tracer());
        }
        // An answer that came after the session last asked was never acted on: it is late.
        const bool late = m_answer.isValid && !m_answerTaken;
        // The state moves before the categories are compared, so a failing comparison still leaves
        // the session ended. With no valid answer, or with one already taken, the state becomes
        // SessionEnded, in which one further answer is accepted.
        m_state = late ? ListenerState::LateAnswerHandled : ListenerState::SessionEnded;
        const bool missed = late && IsMissedDetection(m_answer);
        lock.unlock();
        if (missed) {
            DispatchMissedDetection();
        }
        return oxa::result::Ok;
    });
}

oxa::result_t ResponseListener::OnResponseReceived(const Response& answer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        std::unique_lock lock(m_lock);
        bool missed = false;
        switch (m_state) {
        case ListenerState::SessionAlive:
            m_answer = answer;
            // The session has not seen this answer, even if it took the one that is overwritten
            // here.
            m_answerTaken = false;
            return;
        case ListenerState::SessionEnded:
            // An invalid answer uses up this transition too; one more answer after it is an
            // unexpected call.
            m_state = ListenerState::LateAnswerHandled;
            m_answer = answer;
            missed = IsMissedDetection(m_answer);
            break;
        case ListenerState::RequestFailed:
            return;
        case ListenerState::LateAnswerHandled:
            ThrowUnexpectedCall();
        }
        lock.unlock();
        if (missed) {
            DispatchMissedDetection();
        }
    });
}

oxa::result_t ResponseListener::OnBatchResponseReceived(const oxa::types::vector_t<Response>& /*answers*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t ResponseListener::OnRequestCancelled() noexcept
{
    return oxa::result::Ok;
}

oxa::result_t ResponseListener::OnRequestFailed(oxa::result_t code) noexcept
{
    {
        const std::lock_guard lock(m_lock);
        // This overrides whichever state came before, and no other method leaves it: a stored
        // answer is from now on neither handed out nor dispatched.
        m_state = ListenerState::RequestFailed;
    }
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "OnRequestFailed: ", static_cast<std::int32_t>(code));
    return oxa::result::Ok;
}

bool ResponseListener::IsMissedDetection(const Response& answer) const
{
    if (!answer.isValid) {
        return false;
    }
    CategoryIds found;
    // With 21 prohibited, an answer holding 5 and 21 gives found = {21} and counts as missed; an
    // answer holding only 5 leaves found empty.
    oxa::CheckResult(m_prohibited->GetIntersection(answer.categories, found));
    return !found.empty();
}

// Runs without m_lock, which works because it reads only fields that Initialize set. Failing to
// get a dispatcher throws, while a failed SendBlockEvent is only traced.
void ResponseListener::DispatchMissedDetection() const
{
    const auto sink = oxa::CreateInstance<http::IHttpNotBlockedDetect, HttpNotBlockedDetectDummy>(Locator());
    oxa::objptr_t<http::IHttpMissedDetect> dispatcher;
    oxa::CheckResult(m_dispatchers->CreateDispatcher(m_url, m_processId, sink.Get(), dispatcher.Receive()));
    oxa::Check(dispatcher.Get() != nullptr);
    const oxa::result_t sent = dispatcher->SendBlockEvent();
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Call OnMissedDetect result: ", oxa::tracer::Code{sent});
}

HttpNotBlockedDetectDummy::HttpNotBlockedDetectDummy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t HttpNotBlockedDetectDummy::OnNotBlockedDetect(const oxa::string16_t& url,
                                                            std::uint32_t /*processId*/) noexcept
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "OnNotBlockedDetect: ", url);
    return oxa::result::Ok;
}

} // namespace wz::web_site_blocker::detail
