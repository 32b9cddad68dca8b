// One pipeline session as a filter reads it: its URL in three forms and its connection,
// controller and request header, each call turning the host's failure into
// CheckResultFailedException with the host's code, and a success that hands out no object into
// one with NotFound, so that no caller reaches through a null pointer. The wrapper holds one reference to the session
// and nothing else; it belongs to the filter of one exchange (response-side filters share it
// through a shared pointer) and takes no lock.
#pragma once

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"

#include <type_traits>

namespace wz::http::pipeline {

// `Session`, its `Controller`, the message header of its side and the request header. No member
// hands out the side's own header: a request filter reads it as the request header, and a response
// filter that reads the response header asks its session for it. `Header` stays in the list so
// that a wrapper's type names the four interfaces of its side, and the two sides are declared alike.
template <class Session, class Controller, class Header, class RequestHeader>
class FilterSessionWrapper
{
public:
    explicit FilterSessionWrapper(Session* session) noexcept : m_session(session)
    {}

    oxa::objptr_t<Session> GetSession() const noexcept
    {
        return m_session;
    }

    // The URL as filters analyse it.
    oxa::string8_t GetRequestUrl() const
    {
        oxa::string8_t url;
        oxa::CheckResult(GetUrlObject()->GetUrl(&url));
        return url;
    }

    // The URL as it is reported; the request side alone has it.
    oxa::string8_t GetRequestUrlString() const
        requires std::is_same_v<Session, traffic_processing::protocollers::http::pipeline::IRequestFilterSession>
    {
        oxa::string8_t url;
        oxa::CheckResult(GetUrlObject()->GetUrlString(&url));
        return url;
    }

    oxa::string16_t GetRequestUrlW() const
    {
        oxa::string16_t url;
        oxa::CheckResult(GetUrlObject()->GetUrlW(&url));
        return url;
    }

    oxa::objptr_t<traffic_processing::protocollers::http::IHttpConnection> GetConnection() const
    {
        return Get(&Session::GetConnection);
    }

    oxa::objptr_t<Controller> GetController() const
    {
        return Get(&Session::GetController);
    }

    oxa::objptr_t<RequestHeader> GetRequestHeader() const
    {
        return Get(&Session::GetRequestHeader);
    }

private:
    template <class T>
    oxa::objptr_t<T> Get(oxa::result_t (Session::*slot)(T**) noexcept) const
    {
        return oxa::RequireObject<T>([&](T** out) { return (m_session.Get()->*slot)(out); });
    }

    oxa::objptr_t<traffic_processing::protocollers::http::IRequestUrl> GetUrlObject() const
    {
        return Get(&Session::GetUrl);
    }

    oxa::objptr_t<Session> m_session;
};

using RequestSessionWrapper =
    FilterSessionWrapper<traffic_processing::protocollers::http::pipeline::IRequestFilterSession,
                         traffic_processing::protocollers::http::pipeline::IRequestSessionController,
                         traffic_processing::protocollers::http::IRequestMessageHeader,
                         traffic_processing::protocollers::http::IRequestMessageHeader>;

using ResponseSessionWrapper =
    FilterSessionWrapper<traffic_processing::protocollers::http::pipeline::IResponseFilterSession,
                         traffic_processing::protocollers::http::pipeline::IResponseSessionController,
                         traffic_processing::protocollers::http::IResponseMessageHeader,
                         traffic_processing::protocollers::http::IRequestMessageHeader>;

} // namespace wz::http::pipeline
