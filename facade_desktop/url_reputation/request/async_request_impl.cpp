/*
 * Drives one lookup from the cache through the cloud to a single call of the notifier. Start asks
 * the cache, HandleCacheResponse sends the unknown URLs on or completes at once, and
 * HandleCloudResponse stores and merges what comes back. Every event first moves the state under
 * the lock, and an event whose move the table lacks goes no further. Each end, good or bad, passes
 * through Notify, which takes the notifier out so that a later end finds none.
 */
#include "facade_desktop/url_reputation/request/async_request_impl.h"

#include "facade_desktop/url_reputation/request/object_trace.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace wz::url_reputation::internal {
namespace {

using State = AsyncRequestState;
using Transition = wz::helpers::StateMachine<State>::Transition;

// In the order SetState searches them. A state that may move to Finished is final.
constexpr std::array<Transition, 16> AllowedTransitions{{
    {State::Created, State::CacheRequested},
    {State::Created, State::Aborted},
    {State::CacheRequested, State::CloudRequested},
    {State::CacheRequested, State::Aborted},
    {State::CacheRequested, State::CacheFailed},
    {State::CacheRequested, State::Cancelled},
    {State::CloudRequested, State::Completed},
    {State::CloudRequested, State::Aborted},
    {State::CloudRequested, State::CloudFailed},
    {State::CloudRequested, State::Cancelled},
    {State::Completed, State::Aborted},
    {State::Completed, State::Finished},
    {State::CacheFailed, State::Finished},
    {State::CloudFailed, State::Finished},
    {State::Aborted, State::Finished},
    {State::Cancelled, State::Finished},
}};

// The local static is built once, on first use and thread-safely, and its moves serve every
// request.
wz::helpers::StateMachine<State>::Moves SharedTransitions()
{
    static const auto Moves = wz::helpers::SharedMoves(AllowedTransitions);
    return Moves;
}

// Finality is read from the table: Completed has a pair with Finished and is final, CloudRequested
// has none and is not. A new end state needs such a pair, or Cancel would try to move out of it.
bool IsFinal(State state)
{
    return std::find(AllowedTransitions.begin(), AllowedTransitions.end(), Transition{state, State::Finished}) !=
           AllowedTransitions.end();
}

// The URLs that the cache did not know, in request order.
BatchRequest CloudRequestFor(const BatchRequest& request, const UrlInfos& answers)
{
    BatchRequest cloud;
    cloud.parentUrl = request.parentUrl;
    // With URLs a, b, c of which only a is known, the cloud is asked about b and c; Merge later
    // puts cloud answer 0 at index 1 and answer 1 at index 2.
    for (UrlInfos::size_type index = 0; index < answers.size(); ++index) {
        if (!answers[index].known) {
            cloud.urls.push_back(request.urls[index]);
        }
    }
    return cloud;
}

// Each unknown answer takes the next cloud answer: the cloud was asked about exactly those URLs,
// in this order.
void Merge(UrlInfos& answers, const UrlInfos& cloudAnswers)
{
    // Unchecked here: the caller has verified that there are as many cloud answers as unknown
    // entries, so `next` cannot pass the end.
    const UrlInfo* next = cloudAnswers.begin();
    for (UrlInfo& answer : answers) {
        if (!answer.known) {
            answer = *next++;
        }
    }
}

// A control's failure to stop is no failure of the request.
template <class Control>
void CancelControl(oxa::ITracer* tracer, const oxa::objptr_t<Control>& control) noexcept
{
    if (control) {
        oxa::AtBoundary(tracer, [&] { control->Cancel(); });
    }
}

} // namespace

AsyncRequestImpl::AsyncRequestImpl(oxa::IServiceLocator* locator, BatchRequest request, Strategies strategies,
                                   oxa::objptr_t<IResponseNotifier> notifier, Delivery delivery,
                                   std::shared_ptr<IPendingRequestsRegistry> registry)
    : ObjectRootEx(locator),
      m_state(State::Created, SharedTransitions()),
      m_request(std::move(request)),
      m_strategies(std::move(strategies)),
      m_notifier(std::move(notifier)),
      m_delivery(delivery),
      m_registry(std::move(registry))
{
    TraceObject(Tracer(), "AsyncRequestImpl::AsyncRequestImpl ", this);
}

AsyncRequestImpl::~AsyncRequestImpl()
{
    TraceObject(Tracer(), "AsyncRequestImpl::~AsyncRequestImpl ", this);
}

void AsyncRequestImpl::Start()
{
    {
        const std::lock_guard lock(m_lock);
        // Outside Guarded on purpose: a second Start throws to its caller instead of aborting the
        // lookup that is under way.
        m_state.SetState(State::CacheRequested);
    }
    Guarded([this] {
        // Registration comes before the lookup, because a strategy that answers inside Request
        // also unregisters the request there; registering afterwards would leave an ended request
        // behind.
        m_registry->Register(this);
        StartLookup(*m_strategies.cache, m_request, static_cast<ICacheNotificationHandler*>(this),
                    State::CacheRequested, m_cacheControl);
    });
}

oxa::result_t AsyncRequestImpl::Cancel() noexcept
{
    TraceObject(Tracer(), "AsyncRequestImpl::Cancel ", this);
    return oxa::AtBoundary(Tracer(), [this] {
        oxa::objptr_t<ICacheRequestControl> cacheControl;
        oxa::objptr_t<ICloudRequestControl> cloudControl;
        {
            const std::lock_guard lock(m_lock);
            // A request that has ended, or was cancelled before, reports success and does nothing
            // more.
            if (IsFinal(m_state.Current())) {
                return;
            }
            // The state moves before the controls are told, so a cancellation they report back is
            // dropped in Fail and the notifier hears OnRequestCancelled, not a failure.
            m_state.SetState(State::Cancelled);
            // Strong references keep the controls alive until they are cancelled outside the lock;
            // one that is already gone yields null and is skipped.
            cacheControl = m_cacheControl.Lock();
            cloudControl = m_cloudControl.Lock();
            m_cacheControl.Reset();
            m_cloudControl.Reset();
        }
        CancelControl(Tracer(), cacheControl);
        CancelControl(Tracer(), cloudControl);
        Notify([](IResponseNotifier& notifier) { notifier.OnRequestCancelled(); });
    });
}

// Silences the request without stopping it: the lookup runs on and cloud answers are still stored
// in the cache. Notify calls the notifier under the same lock, so Detach on another thread waits
// for a running call, and none follows. The local pointer releases the notifier after the lock.
oxa::result_t AsyncRequestImpl::Detach() noexcept
{
    return oxa::AtBoundary(Tracer(), [this] {
        oxa::objptr_t<IResponseNotifier> notifier;
        {
            const std::lock_guard lock(m_lock);
            notifier = std::move(m_notifier);
        }
    });
}

void AsyncRequestImpl::HandleCacheResponse(const UrlInfos& answers) noexcept
{
    Guarded([&] {
        // Answers are matched to URLs by index, so the counts must agree before either list is
        // read.
        oxa::Check(answers.size() == m_request.urls.size());
        bool askCloud = false;
        {
            const std::lock_guard lock(m_lock);
            if (m_state.Current() == State::Cancelled) {
                return;
            }
            // Moving first protects the saved answers: a second cache response fails here, before
            // it can overwrite them.
            m_state.SetState(State::CloudRequested);
            m_cloudRequest = CloudRequestFor(m_request, answers);
            m_answers = answers;
            askCloud = !m_cloudRequest.urls.empty();
            if (askCloud) {
                m_cacheControl.Reset();
            } else {
                // The table has no move from CacheRequested to Completed, so a fully cached
                // request passes through CloudRequested without asking the cloud.
                m_state.SetState(State::Completed);
            }
        }
        if (askCloud) {
            StartLookup(*m_strategies.cloud, m_cloudRequest, static_cast<ICloudNotificationHandler*>(this),
                        State::CloudRequested, m_cloudControl);
            return;
        }
        Notify([this](IResponseNotifier& notifier) { Deliver(notifier); });
    });
}

void AsyncRequestImpl::HandleCacheFailure(oxa::result_t code) noexcept
{
    Fail(State::CacheFailed, code);
}

void AsyncRequestImpl::HandleCacheCancellation() noexcept
{
    // A cancellation that the request did not ask for counts as a failure; after its own Cancel,
    // Fail ignores it.
    Fail(State::CacheFailed, oxa::result::UnspecifiedError);
}

void AsyncRequestImpl::HandleCloudResponse(const UrlInfos& answers) noexcept
{
    Guarded([&] {
        {
            const std::lock_guard lock(m_lock);
            oxa::Check(answers.size() == m_cloudRequest.urls.size());
            if (m_state.Current() == State::Cancelled) {
                return;
            }
            // From here on every other event fails its move before it touches the answers.
            m_state.SetState(State::Completed);
        }
        // Runs without the lock, since the cache is a strategy. If Store throws, Guarded moves
        // Completed to Aborted and the notifier gets a failure instead of the answers.
        for (UrlInfos::size_type index = 0; index < answers.size(); ++index) {
            m_strategies.cache->Store(m_cloudRequest.urls[index], answers[index]);
        }
        Merge(m_answers, answers);
        Notify([this](IResponseNotifier& notifier) { Deliver(notifier); });
    });
}

void AsyncRequestImpl::HandleCloudFailure(oxa::result_t code) noexcept
{
    Fail(State::CloudFailed, code);
}

void AsyncRequestImpl::HandleCloudCancellation() noexcept
{
    Fail(State::CloudFailed, oxa::result::UnspecifiedError);
}

template <class Body>
void AsyncRequestImpl::Guarded(Body&& body) noexcept
{
    const oxa::result_t code = oxa::AtBoundary(Tracer(), std::forward<Body>(body));
    if (oxa::Failed(code)) {
        Fail(State::Aborted, code);
    }
}

template <class Strategy, class Handler, class Control>
void AsyncRequestImpl::StartLookup(Strategy& strategy, const BatchRequest& request, Handler* handler,
                                   AsyncRequestState expected, oxa::weakptr_t<Control>& pending)
{
    // The strategy may end the lookup before it returns, and its references to the request with it.
    const oxa::objptr_t<IAsyncRequest> self(this);
    // The strategy may answer before this returns, which can carry the whole request to its end
    // inside the call.
    const oxa::objptr_t<Control> control = strategy.Request(request, handler);
    bool cancel = false;
    {
        const std::lock_guard lock(m_lock);
        // The control is kept only while its lookup is still the current one. After an inline
        // cache answer the state is already CloudRequested or later, and the control is let go.
        if (m_state.Current() == expected) {
            pending = control ? control->GetWeakReference() : oxa::weakptr_t<Control>();
        } else {
            // Cancel ran before the control was stored and could not reach it, so it is cancelled
            // here.
            cancel = m_state.Current() == State::Cancelled;
        }
    }
    if (cancel) {
        CancelControl(Tracer(), control);
    }
}

void AsyncRequestImpl::Fail(AsyncRequestState state, oxa::result_t code) noexcept
{
    oxa::AtBoundary(Tracer(), [&] {
        {
            const std::lock_guard lock(m_lock);
            if (m_state.Current() == State::Cancelled) {
                return;
            }
            // A failure that comes too late has no move and throws before Notify: a cache failure
            // after the cache has answered is only traced.
            m_state.SetState(state);
        }
        Notify([code](IResponseNotifier& notifier) { notifier.OnRequestFailed(code); });
    });
}

template <class Action>
void AsyncRequestImpl::Notify(Action&& action)
{
    // The notifier may let go of the last reference to the request.
    const oxa::objptr_t<IAsyncRequest> self(this);
    oxa::objptr_t<IResponseNotifier> notifier;
    {
        const std::lock_guard lock(m_lock);
        m_registry->Unregister(this);
        // Taking the notifier under the lock makes the first end the only one it hears. It is
        // declared before the lock, so its release comes after unlocking.
        notifier = std::move(m_notifier);
        m_cacheControl.Reset();
        m_cloudControl.Reset();
        if (notifier) {
            // The lock is recursive, so the notifier may call Cancel or Detach from here. Its
            // exceptions stop at this boundary and do not turn a delivered answer into an abort.
            oxa::AtBoundary(Tracer(), [&] { action(*notifier); });
        }
    }
}

void AsyncRequestImpl::Deliver(IResponseNotifier& notifier) const
{
    if (m_delivery == Delivery::Single) {
        // Index 0 exists: there is at least one URL, and the answer count was checked against the
        // URLs.
        notifier.OnResponseReceived(m_answers[0]);
        return;
    }
    notifier.OnBatchResponseReceived(m_answers);
}

} // namespace wz::url_reputation::internal
