// The notifier that a synchronous lookup waits on: it keeps the first end of its request, the
// answer or the failure code, and sets its event; the waiting thread then takes the outcome. An
// answer that cannot be kept wakes the waiter with that failure. OnRequestCancelled changes
// nothing, so a cancelled request leaves the waiter waiting: only the waiter itself cancels, after
// its wait has ended. The request calls it on any thread; the lock guards the state, the answer
// and the code, and the event is set while it is held, so a woken waiter finds a final state.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/helpers/state_machine/state_machine.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/event.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace wz::url_reputation::internal {

// What a handler keeps: one answer, or one per URL of a batch.
using ResponseHolder = UrlInfo;
using BatchResponse = UrlInfos;

namespace detail {

enum class ResponseHandlerState : std::uint32_t
{
    Waiting = 0,
    Answered = 1,
    Failed = 2,
    // Never entered: a state that may move here is final.
    Consumed = 3,
};

inline constexpr const char* UnexpectedResponse = "Synchronous URL reputation analyzer received an unexpected response";

template <class Response>
class ResponseHandler : public IResponseNotifier,
                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                        oxa::NonCopyable
{
    static_assert(std::is_same_v<Response, ResponseHolder> || std::is_same_v<Response, BatchResponse>);

public:
    using Interfaces = oxa::InterfaceList<IResponseNotifier>;

    // Throws oxa::CheckResultFailedException when the event cannot be made.
    explicit ResponseHandler(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator), m_state(State::Waiting, SharedTransitions())
    {
        oxa::CheckResult(m_event.Create());
    }

    void OnResponseReceived(const UrlInfo& info) noexcept override
    {
        if constexpr (std::is_same_v<Response, ResponseHolder>) {
            Store(info);
        } else {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, UnexpectedResponse);
        }
    }
    void OnBatchResponseReceived(const UrlInfos& infos) noexcept override
    {
        if constexpr (std::is_same_v<Response, BatchResponse>) {
            Store(infos);
        } else {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, UnexpectedResponse);
        }
    }
    void OnRequestCancelled() noexcept override
    {}
    void OnRequestFailed(oxa::result_t code) noexcept override
    {
        Keep(State::Failed, [&] { m_code = code; });
    }

    // Waits at most `timeoutMs` (or ManualResetEvent::Infinite) and answers whether the time ran
    // out first. A wait that the system gives up or fails throws oxa::CheckResultFailedException.
    bool Wait(std::uint32_t timeoutMs) const
    {
        const auto outcome = m_event.Wait(timeoutMs);
        switch (outcome.result) {
        case oxa::platform::WaitResult::Signalled:
            return false;
        case oxa::platform::WaitResult::TimedOut:
            return true;
        case oxa::platform::WaitResult::Abandoned:
            throw oxa::CheckResultFailedException(oxa::result::WaitAbandoned);
        case oxa::platform::WaitResult::Failed:
            break;
        }
        oxa::CheckResult(outcome.error);
        return false;
    }

    // The answer after the wait; a failed request throws its code as oxa::CheckResultFailedException,
    // and a handler that heard nothing yet throws oxa::CheckFailedException.
    Response Outcome() const
    {
        const std::lock_guard lock(m_mutex);
        const State state = m_state.Current();
        oxa::Check(state == State::Answered || state == State::Failed);
        if (state == State::Failed) {
            oxa::CheckResult(m_code);
        }
        oxa::Check(state == State::Answered);
        return m_answer;
    }

private:
    using State = ResponseHandlerState;
    using Transition = typename wz::helpers::StateMachine<State>::Transition;

    static constexpr std::array<Transition, 4> Transitions{{
        {State::Waiting, State::Answered},
        {State::Waiting, State::Failed},
        {State::Answered, State::Consumed},
        {State::Failed, State::Consumed},
    }};

    static typename wz::helpers::StateMachine<State>::Moves SharedTransitions()
    {
        static const auto Moves = wz::helpers::SharedMoves(Transitions);
        return Moves;
    }

    void Store(const Response& answer) noexcept
    {
        Keep(State::Answered, [&] {
            // The copy takes memory from the answer's allocator, which may have none left.
            Response copy = answer;
            m_answer = std::move(copy);
        });
    }

    // Keeps the first end through `keep` and wakes the waiter; a later end is traced and dropped.
    // The request tells nobody twice, so an end that cannot be kept (no memory for the answer, or
    // an event that would not be set) becomes that failure, and the event is set for it: the
    // waiter must not wait for an end that has come.
    template <class KeepValue>
    void Keep(State to, KeepValue&& keep) noexcept
    {
        oxa::AtBoundary(Tracer(), [&] {
            const std::lock_guard lock(m_mutex);
            oxa::Check(m_state.Current() == State::Waiting);
            oxa::result_t failure = oxa::AtBoundary(Tracer(), std::forward<KeepValue>(keep));
            if (oxa::Succeeded(failure)) {
                failure = m_event.Set();
            }
            if (oxa::Succeeded(failure)) {
                m_state.SetState(to);
                return;
            }
            m_code = failure;
            m_state.SetState(State::Failed);
            oxa::CheckResult(m_event.Set());
        });
    }

    mutable std::mutex m_mutex;
    oxa::platform::ManualResetEvent m_event;
    wz::helpers::StateMachine<State> m_state;
    Response m_answer{};
    oxa::result_t m_code = oxa::result::Ok;
};

} // namespace detail
} // namespace wz::url_reputation::internal
