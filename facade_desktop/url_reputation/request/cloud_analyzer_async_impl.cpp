/*
 * Turns each analysis call into a request object that runs by itself. Both entry points check
 * their arguments and meet in MakeAndStart, which gives the request the analyzer's strategies and
 * registry and starts it. The registry is how CancelAllRequests finds the requests that have not
 * ended.
 */
#include "facade_desktop/url_reputation/request/cloud_analyzer_async_impl.h"

#include "facade_desktop/url_reputation/request/object_trace.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::url_reputation::internal {

CloudAnalyzerAsyncImpl::CloudAnalyzerAsyncImpl(oxa::IServiceLocator* locator, Strategies strategies,
                                               std::shared_ptr<IPendingRequestsRegistry> registry)
    : ObjectRootEx(locator), m_strategies(std::move(strategies)), m_registry(std::move(registry))
{
    TraceObject(Tracer(), "CloudAnalyzerAsyncImpl ", this);
}

CloudAnalyzerAsyncImpl::~CloudAnalyzerAsyncImpl()
{
    TraceObject(Tracer(), "~CloudAnalyzerAsyncImpl ", this);
    // Requests hold the strategies and the registry but not the analyzer, so without this they
    // would run on after it is gone.
    CancelAllRequests();
}

oxa::objptr_t<IAsyncRequest> CloudAnalyzerAsyncImpl::AnalyzeAsync(const oxa::string16_t& url,
                                                                  IResponseNotifier* notifier)
{
    // Bad arguments throw to the caller before a request exists; the notifier is not told.
    oxa::Check(!url.empty());
    oxa::Check(notifier != nullptr);
    BatchRequest request;
    request.urls.push_back(url);
    return MakeAndStart(std::move(request), notifier, Delivery::Single);
}

oxa::objptr_t<IAsyncRequest> CloudAnalyzerAsyncImpl::AnalyzeBatchAsync(const BatchRequest& request,
                                                                       IResponseNotifier* notifier)
{
    oxa::Check(!request.urls.empty());
    oxa::Check(notifier != nullptr);
    return MakeAndStart(request, notifier, Delivery::Batch);
}

oxa::objptr_t<IAsyncRequest> CloudAnalyzerAsyncImpl::MakeAndStart(BatchRequest request, IResponseNotifier* notifier,
                                                                  Delivery delivery)
{
    oxa::Object<AsyncRequestImpl, oxa::SimpleObjectFactory>* made = nullptr;
    // The registry is shared, not lent: a caller may keep a request longer than the analyzer, and
    // the request still unregisters itself when it ends.
    oxa::CheckResult(oxa::CreateSimpleObject<AsyncRequestImpl>(Locator(), &made, Locator(), std::move(request),
                                                               m_strategies, oxa::objptr_t<IResponseNotifier>(notifier),
                                                               delivery, m_registry));
    // The caller's reference; should Start throw, it goes again with the request.
    auto started = oxa::objptr_t<IAsyncRequest>::Adopt(made);
    // With strategies that answer inside Request, the notifier may have been called before the
    // caller receives the request.
    made->Start();
    return started;
}

void CloudAnalyzerAsyncImpl::CancelAllRequests() noexcept
{
    TraceObject(Tracer(), "CloudAnalyzerAsyncImpl::CancelAllRequests ", this);
    oxa::AtBoundary(Tracer(), [this] {
        // A request that ends meanwhile leaves the registry by itself and is not taken.
        while (const auto request = m_registry->TakeFirst()) {
            // The taken reference keeps the request alive through the call. Cancel returns its
            // failures as a code, ignored here, so one bad request does not stop the loop.
            request->Cancel();
        }
    });
}

oxa::objptr_t<ICloudAnalyzerAsync> CreateCloudAnalyzerAsync(oxa::IServiceLocator* locator, Strategies strategies,
                                                            std::shared_ptr<IPendingRequestsRegistry> registry)
{
    oxa::Object<CloudAnalyzerAsyncImpl, oxa::SimpleObjectFactory>* made = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<CloudAnalyzerAsyncImpl>(locator, &made, locator, std::move(strategies),
                                                                     std::move(registry)));
    // Takes over the creation reference without adding another, so the caller holds the only one.
    return oxa::objptr_t<ICloudAnalyzerAsync>::Adopt(made);
}

} // namespace wz::url_reputation::internal
