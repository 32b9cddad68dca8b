/*
 * Carries a replacement message from the engine to the host's pipeline. A call on either face
 * arrives in Replace with its kind; CreateMessage has the host's factory build the matching
 * message for the stored request header, and the proxy hands that message to its session
 * controller. The request and response proxies share the building step and differ in the
 * controller call and in how success is recognised. Failures travel as exceptions inside and have
 * to end at AtBoundary, because Replace is noexcept.
 */
#include "facade_desktop/dnt_facade/controller_proxies.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <cstdint>

namespace wz::dnt_facade {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

namespace {

// The refusal on one face and the success on the other are for the engine's own block pages,
// which no cache is to keep.
constexpr std::uint32_t NotCached = 0;

// Looks the factory up anew for each message instead of keeping it. A lookup that succeeds but
// yields no object is turned into NotFound, so the caller can use the result without a null test.
oxa::objptr_t<http::IHttpMessageFactory> GetMessageFactory(oxa::IServiceLocator* locator)
{
    oxa::objptr_t<http::IHttpMessageFactory> factory;
    const oxa::result_t found = locator->GetService(http::IHttpMessageFactory::Iid, 0, factory.ReceiveObject());
    if (oxa::Failed(found)) {
        // After a failed call the pointer is given up without a release, so whatever the call left
        // in it is not treated as an owned reference.
        factory.Detach();
        oxa::CheckResult(found);
    }
    if (!factory) {
        oxa::CheckResult(oxa::result::NotFound);
    }
    return factory;
}

} // namespace

SessionControllerProxy::SessionControllerProxy(oxa::IServiceLocator* locator,
                                               http::IRequestMessageHeader* requestHeader)
    : ObjectRootEx(locator), m_requestHeader(requestHeader)
{
    oxa::Check(requestHeader != nullptr);
}

oxa::objptr_t<http::IHttpMessage> SessionControllerProxy::CreateMessage(ReplacementKind kind,
                                                                        const oxa::string8_t& contentType,
                                                                        const http::ByteRange& body) const
{
    const auto factory = GetMessageFactory(Locator());
    oxa::objptr_t<http::IHttpMessage> message;
    // The kind picks the factory method: a refusal goes through CreateResponse, anything else
    // through CreateResponseEx, which also takes the maximum age.
    const oxa::result_t created =
        kind == ReplacementKind::Refusal
            ? factory->CreateResponse(m_requestHeader.Get(), contentType.c_str(), &body, message.Receive())
            : factory->CreateResponseEx(m_requestHeader.Get(), contentType.c_str(), NotCached, &body,
                                        message.Receive());
    if (oxa::Failed(created)) {
        message.Detach();
        oxa::CheckResult(created);
    }
    // A success code alone is not enough: without a message there is nothing to give the
    // controller.
    oxa::Check(message != nullptr);
    return message;
}

HttpRequestSessionControllerProxy::HttpRequestSessionControllerProxy(oxa::IServiceLocator* locator,
                                                                     http::IRequestMessageHeader* requestHeader,
                                                                     pipeline::IRequestSessionController* controller,
                                                                     bool* replaced)
    : SessionControllerProxy(locator, requestHeader), m_controller(controller), m_replaced(replaced)
{
    // The flag is kept as a plain pointer, so the caller's bool must outlive this proxy.
    oxa::Check(controller != nullptr && replaced != nullptr);
}

oxa::result_t HttpRequestSessionControllerProxy::Replace(ReplacementKind kind, const oxa::string8_t& contentType,
                                                         const http::ByteRange& body) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const auto message = CreateMessage(kind, contentType, body);
        // The flag is set after this check. If the controller refuses the message, the exception
        // skips the assignment and the flag keeps the value it had.
        oxa::CheckResult(m_controller->SetResponse(message.Get()));
        *m_replaced = true;
    });
}

HttpResponseSessionControllerProxy::HttpResponseSessionControllerProxy(oxa::IServiceLocator* locator,
                                                                       http::IRequestMessageHeader* requestHeader,
                                                                       pipeline::IResponseSessionController* controller)
    : SessionControllerProxy(locator, requestHeader), m_controller(controller)
{
    oxa::Check(controller != nullptr);
}

oxa::result_t HttpResponseSessionControllerProxy::Replace(ReplacementKind kind, const oxa::string8_t& contentType,
                                                          const http::ByteRange& body) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const auto message = CreateMessage(kind, contentType, body);
        // Starts as Done, so a controller that succeeds without writing a status counts as having
        // replaced the response.
        auto status = static_cast<std::uint32_t>(pipeline::ActionStatus::Done);
        oxa::CheckResult(m_controller->Replace(message.Get(), &status, nullptr));
        // The call can succeed and still report that the response was not replaced. That case is
        // traced and returned as an error, so the engine does not take the replacement for done.
        if (status != static_cast<std::uint32_t>(pipeline::ActionStatus::Done)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error,
                               "ReplaceMessage done but status is not Replaced: ", status);
            return oxa::result::Unexpected;
        }
        return oxa::result::Ok;
    });
}

} // namespace wz::dnt_facade
