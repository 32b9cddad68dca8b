// The pipeline's session controller of one exchange as the tracking-protection engine uses it:
// ReplaceMessage puts a message of the host's message factory (0xEA3A624C) in place of the
// request's answer or of the response. The two faces of each proxy make different messages: the
// first a refusal that is not cached (factory slot 3), the second a success with a maximum age
// of 0 (factory slot 5). Made by a DntSession for one engine call and not counted
// (UncountedObject); each keeps counted references to the host's request header and controller.
// The thread of that call.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_message_factory.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt_engine/message.h"

namespace wz::dnt_facade {

// Which message the face that was called asks the factory for.
enum class ReplacementKind
{
    Refusal,
    Success,
};

// A face whose ReplaceMessage names its kind, so that one implementation serves both faces.
template <class Face, ReplacementKind Kind>
class ControllerFace : public Face
{
public:
    oxa::result_t ReplaceMessage(const oxa::string8_t& contentType,
                                 const traffic_processing::protocollers::http::ByteRange& body) noexcept final
    {
        return Replace(Kind, contentType, body);
    }

protected:
    virtual oxa::result_t Replace(ReplacementKind kind, const oxa::string8_t& contentType,
                                  const traffic_processing::protocollers::http::ByteRange& body) noexcept = 0;
};

// Both faces, in their order, and what the two proxies share.
class SessionControllerProxy : public ControllerFace<dnt_engine::IHttpSessionController, ReplacementKind::Refusal>,
                               public ControllerFace<dnt_engine::IHttpSessionController2, ReplacementKind::Success>,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dnt_engine::IHttpSessionController, dnt_engine::IHttpSessionController2>;

    // A null `requestHeader` throws oxa::CheckFailedException.
    SessionControllerProxy(oxa::IServiceLocator* locator,
                           traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader);

protected:
    // The message of `kind` for the exchange's request, from the locator's message factory.
    oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessage>
    CreateMessage(ReplacementKind kind, const oxa::string8_t& contentType,
                  const traffic_processing::protocollers::http::ByteRange& body) const;

private:
    oxa::objptr_t<traffic_processing::protocollers::http::IRequestMessageHeader> m_requestHeader;
};

// The request side: the message answers the client, and `*replaced` becomes true once the host's
// controller took it.
class HttpRequestSessionControllerProxy : public SessionControllerProxy
{
public:
    // A null `controller` or `replaced` throws oxa::CheckFailedException.
    HttpRequestSessionControllerProxy(
        oxa::IServiceLocator* locator, traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader,
        traffic_processing::protocollers::http::pipeline::IRequestSessionController* controller, bool* replaced);

protected:
    oxa::result_t Replace(ReplacementKind kind, const oxa::string8_t& contentType,
                          const traffic_processing::protocollers::http::ByteRange& body) noexcept override;

private:
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IRequestSessionController> m_controller;
    bool* m_replaced;
};

// The response side: the message replaces the server's response; a response that the host could
// no longer replace is 0x80000040.
class HttpResponseSessionControllerProxy : public SessionControllerProxy
{
public:
    // A null `controller` throws oxa::CheckFailedException.
    HttpResponseSessionControllerProxy(
        oxa::IServiceLocator* locator, traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader,
        traffic_processing::protocollers::http::pipeline::IResponseSessionController* controller);

protected:
    oxa::result_t Replace(ReplacementKind kind, const oxa::string8_t& contentType,
                          const traffic_processing::protocollers::http::ByteRange& body) noexcept override;

private:
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IResponseSessionController> m_controller;
};

} // namespace wz::dnt_facade
