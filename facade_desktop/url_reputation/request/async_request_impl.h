// One cloud lookup: the cache strategy is asked about every URL, the cloud strategy about those the
// cache did not know, and the cloud's answers replace the unknown ones in request order. The
// notifier hears exactly one end (the answer, OnRequestFailed or OnRequestCancelled) unless it was
// detached first; a state machine decides which of the racing events wins.
//
// The asynchronous analyzer makes each request, holds the first reference, and calls Start once
// before it hands the request out. Answers come on the strategies' threads, Cancel and Detach on
// any thread. The request lock guards the state, the notifier and the pending controls; it is held
// while the notifier runs and while the request leaves the registry, never while a strategy or a
// control is called. Pending controls are watched through weak references: a cloud control's
// destruction is how a dropped lookup is reported, so the request must not keep it alive.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/helpers/state_machine/state_machine.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/weak_reference.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "wz/url_reputation/async_request.h"

#include <cstdint>
#include <memory>

namespace wz::url_reputation::internal {

enum class AsyncRequestState : std::uint32_t
{
    Created = 0,
    CacheRequested = 1,
    // The cache answered; the cloud is asked about what it did not know.
    CloudRequested = 2,
    Completed = 3,
    Cancelled = 4,
    CacheFailed = 5,
    CloudFailed = 6,
    // The request's own processing failed.
    Aborted = 7,
    // Never entered: a state that may move here is final.
    Finished = 8,
};

// How the answers reach the notifier.
enum class Delivery : std::uint8_t
{
    // OnResponseReceived with the first answer.
    Single,
    // OnBatchResponseReceived with all of them.
    Batch,
};

class AsyncRequestImpl : public IAsyncRequest,
                         public ICacheNotificationHandler,
                         public ICloudNotificationHandler,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAsyncRequest, ICacheNotificationHandler, ICloudNotificationHandler>;

    // `request` has at least one URL and `notifier` is not null.
    AsyncRequestImpl(oxa::IServiceLocator* locator, BatchRequest request, Strategies strategies,
                     oxa::objptr_t<IResponseNotifier> notifier, Delivery delivery,
                     std::shared_ptr<IPendingRequestsRegistry> registry);
    ~AsyncRequestImpl();

    // Registers the request and asks the cache. Throws only when the request was started before;
    // every later failure ends the request with OnRequestFailed.
    void Start();

    oxa::result_t Cancel() noexcept override;
    oxa::result_t Detach() noexcept override;

    void HandleCacheResponse(const UrlInfos& answers) noexcept override;
    void HandleCacheFailure(oxa::result_t code) noexcept override;
    void HandleCacheCancellation() noexcept override;

    void HandleCloudResponse(const UrlInfos& answers) noexcept override;
    void HandleCloudFailure(oxa::result_t code) noexcept override;
    void HandleCloudCancellation() noexcept override;

private:
    // Runs `body`; an exception in it ends the request as Aborted with the exception's code.
    template <class Body>
    void Guarded(Body&& body) noexcept;
    template <class Strategy, class Handler, class Control>
    void StartLookup(Strategy& strategy, const BatchRequest& request, Handler* handler, AsyncRequestState expected,
                     oxa::weakptr_t<Control>& pending);
    void Fail(AsyncRequestState state, oxa::result_t code) noexcept;
    // Leaves the registry and tells the notifier, if one is still held, through `action`.
    template <class Action>
    void Notify(Action&& action);
    void Deliver(IResponseNotifier& notifier) const;

    oxa::platform::RecursiveLock m_lock;
    wz::helpers::StateMachine<AsyncRequestState> m_state;
    const BatchRequest m_request;
    BatchRequest m_cloudRequest;
    // The cache's answers, into which the cloud's are merged.
    UrlInfos m_answers;
    const Strategies m_strategies;
    oxa::objptr_t<IResponseNotifier> m_notifier;
    const Delivery m_delivery;
    oxa::weakptr_t<ICacheRequestControl> m_cacheControl;
    oxa::weakptr_t<ICloudRequestControl> m_cloudControl;
    const std::shared_ptr<IPendingRequestsRegistry> m_registry;
};

} // namespace wz::url_reputation::internal
