/*
 * Wraps the pipeline's headers and controllers in stack proxies for the length of one engine call
 * and turns exceptions into result codes before they reach the pipeline. Between calls nothing is
 * kept here but the engine session, so whatever links a request to its response and to the verdict
 * lives in that session. The verdict is fetched on request and logged twice, as received and as
 * handed out.
 */
#include "facade_desktop/dnt_facade/dnt_session.h"

#include "facade_desktop/dnt_facade/controller_proxies.h"
#include "facade_desktop/dnt_facade/header_proxies.h"
#include "facade_desktop/dnt_facade/uncounted_object.h"
#include "facade_desktop/dnt_facade/verdict_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::dnt_facade {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

DntSession::DntSession(oxa::IServiceLocator* locator, oxa::objptr_t<dnt_engine::IDntEngineSession> engineSession)
    : ObjectRootEx(locator), m_engineSession(std::move(engineSession))
{
    // Tests the member because the parameter has already been moved from. The methods below
    // dereference it without a further check.
    oxa::Check(m_engineSession != nullptr);
}

oxa::result_t DntSession::ProcessRequest(http::IRequestMessageHeader* header,
                                         pipeline::IRequestSessionController* controller, bool* replaced,
                                         bool* needsResponse) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(needsResponse != nullptr);
        // The proxies must outlive both the engine call and `engineHeader`. Locals are destroyed
        // in reverse order, so the reference is given up while its proxy still exists, and since
        // the proxy's Release does nothing, the stack object is not deleted through it.
        UncountedObject<HttpRequestHeaderProxy> headerProxy(Locator(), header);
        UncountedObject<HttpRequestSessionControllerProxy> controllerProxy(Locator(), header, controller, replaced);
        const oxa::objptr_t<dnt_engine::IRequestMessageHeader> engineHeader(&headerProxy);
        oxa::CheckResult(m_engineSession->ProcessRequest(
            engineHeader, static_cast<dnt_engine::IHttpSessionController*>(&controllerProxy), needsResponse));
    });
}

oxa::result_t DntSession::ProcessResponse(http::IRequestMessageHeader* requestHeader,
                                          http::IResponseMessageHeader* responseHeader,
                                          pipeline::IResponseSessionController* controller) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        UncountedObject<HttpResponseHeaderProxy> headerProxy(Locator(), responseHeader);
        // The controller proxy takes the request header as well, although this call is about the
        // response.
        UncountedObject<HttpResponseSessionControllerProxy> controllerProxy(Locator(), requestHeader, controller);
        const oxa::objptr_t<dnt_engine::IResponseMessageHeader> engineHeader(&headerProxy);
        oxa::CheckResult(m_engineSession->ProcessResponse(
            engineHeader, static_cast<dnt_engine::IHttpSessionController*>(&controllerProxy)));
    });
}

oxa::result_t DntSession::GetVerdict(DntVerdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        // The engine fills a local, so a failed call leaves the caller's `verdict` as it was.
        dnt_engine::DntVerdict engineVerdict;
        oxa::CheckResult(m_engineSession->GetVerdict(&engineVerdict));
        // Has to come before the name is moved out below; afterwards this record could lack it.
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "DNT engine verdict: ", VerdictText{engineVerdict});
        verdict->result = engineVerdict.result;
        verdict->trackingServiceInfo.name = std::move(engineVerdict.trackingServiceInfo.name);
        verdict->trackingServiceInfo.id = engineVerdict.trackingServiceInfo.id;
        verdict->trackingServiceInfo.category = engineVerdict.trackingServiceInfo.category;
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "DNT facade verdict: ", VerdictText{*verdict});
    });
}

} // namespace wz::dnt_facade
