/*
 * Turns the asynchronous analyzer's calls into blocking ones. Each of the four lookups hands a
 * lambda that starts the request to one of two waiting templates, which make a fresh handler, pass
 * it in as the notifier and sleep on its event. The handler then yields the answer or throws the
 * request's failure code. Concurrent calls share only the asynchronous analyzer, since every call
 * has its own handler.
 */
#include "facade_desktop/url_reputation/request/cloud_analyzer_impl.h"

#include "facade_desktop/url_reputation/request/response_handler.h"
#include "internal/oxa/exception.h"
#include "internal/platform/event.h"

#include <utility>

namespace wz::url_reputation::internal {
namespace {

template <class Response>
using Handler = oxa::Object<detail::ResponseHandler<Response>, oxa::SimpleObjectFactory>;

template <class Response>
oxa::objptr_t<Handler<Response>> MakeHandler(oxa::IServiceLocator* locator)
{
    // The new object comes back through a raw pointer with one reference, which Adopt takes over
    // without adding another. A handler whose event cannot be made surfaces here as an exception,
    // before any request has started.
    Handler<Response>* made = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<detail::ResponseHandler<Response>>(locator, &made, locator));
    return oxa::objptr_t<Handler<Response>>::Adopt(made);
}

// Starts the lookup and waits for its end, however long it takes.
template <class Response, class Start>
Response WaitForEnd(oxa::IServiceLocator* locator, Start&& start)
{
    // Held until return, because the outcome is read from the handler after the request may have
    // let go of it.
    const auto handler = MakeHandler<Response>(locator);
    // The request keeps itself alive while its lookup runs.
    start(handler.Get()).Reset();
    handler->Wait(oxa::platform::ManualResetEvent::Infinite);
    return handler->Outcome();
}

// The same for at most `timeoutMs`; when the time is up the request is cancelled and `answer`
// is left alone.
template <class Response, class Start>
void WaitAtMost(oxa::IServiceLocator* locator, std::uint32_t timeoutMs, bool& timedOut, Response& answer, Start&& start)
{
    const auto handler = MakeHandler<Response>(locator);
    const auto request = start(handler.Get());
    // Without a request there would be nothing to cancel after a time-out, so a null one throws
    // before the wait.
    oxa::Check(static_cast<bool>(request));
    // An answer given during start is found even with a time-out of 0, as the event is already set
    // by then.
    timedOut = handler->Wait(timeoutMs);
    if (timedOut) {
        // The handler ignores the cancellation. An answer that slips in between the end of the
        // wait and this call is kept by the handler but never read, so the caller still sees a
        // time-out.
        request->Cancel();
        return;
    }
    // Outcome throws for a failed request before the assignment, so `answer` keeps its old value
    // then, with `timedOut` already false.
    answer = handler->Outcome();
}

} // namespace

CloudAnalyzerImpl::CloudAnalyzerImpl(oxa::IServiceLocator* locator, Strategies strategies,
                                     std::shared_ptr<IPendingRequestsRegistry> registry)
    : ObjectRootEx(locator), m_analyzer(CreateCloudAnalyzerAsync(locator, std::move(strategies), std::move(registry)))
{}

UrlInfo CloudAnalyzerImpl::Analyze(const oxa::string16_t& url)
{
    // Capturing by reference is enough: the lambda runs once, on this thread, before the wait
    // begins.
    return WaitForEnd<ResponseHolder>(
        Locator(), [&](IResponseNotifier* handler) { return m_analyzer->AnalyzeAsync(url, handler); });
}

UrlInfos CloudAnalyzerImpl::AnalyzeBatch(const BatchRequest& request)
{
    return WaitForEnd<BatchResponse>(
        Locator(), [&](IResponseNotifier* handler) { return m_analyzer->AnalyzeBatchAsync(request, handler); });
}

void CloudAnalyzerImpl::AnalyzeWithTimeout(const oxa::string16_t& url, std::uint32_t timeoutMs, bool& timedOut,
                                           UrlInfo& answer)
{
    WaitAtMost<ResponseHolder>(Locator(), timeoutMs, timedOut, answer,
                               [&](IResponseNotifier* handler) { return m_analyzer->AnalyzeAsync(url, handler); });
}

void CloudAnalyzerImpl::AnalyzeBatchWithTimeout(const BatchRequest& request, std::uint32_t timeoutMs, bool& timedOut,
                                                UrlInfos& answers)
{
    WaitAtMost<BatchResponse>(Locator(), timeoutMs, timedOut, answers, [&](IResponseNotifier* handler) {
        return m_analyzer->AnalyzeBatchAsync(request, handler);
    });
}

oxa::objptr_t<ICloudAnalyzer> CreateCloudAnalyzer(oxa::IServiceLocator* locator, Strategies strategies,
                                                  std::shared_ptr<IPendingRequestsRegistry> registry)
{
    oxa::Object<CloudAnalyzerImpl, oxa::SimpleObjectFactory>* made = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<CloudAnalyzerImpl>(locator, &made, locator, std::move(strategies),
                                                                std::move(registry)));
    return oxa::objptr_t<ICloudAnalyzer>::Adopt(made);
}

} // namespace wz::url_reputation::internal
