#include "internal/helpers/pipeline/session_information.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"

#include <cstdint>

namespace wz::helpers {

namespace {

namespace http = traffic_processing::protocollers::http;

constexpr const char* ContentTypeField = "Content-Type";
constexpr const char* RefererField = "referer";

template <class Session>
oxa::objptr_t<http::IRequestMessageHeader> RequestHeaderOf(Session* session)
{
    return oxa::RequireObject<http::IRequestMessageHeader>(
        [session](http::IRequestMessageHeader** header) { return session->GetRequestHeader(header); });
}

template <class Session>
SessionInformation RequestLineOf(Session* session)
{
    SessionInformation information;
    oxa::CheckResult(RequestHeaderOf(session)->GetRequestLine(&information));
    return information;
}

template <class Session>
bool IsTrusted(Session* session)
{
    std::uint32_t flags = 0;
    oxa::CheckResult(session->GetFlags(&flags));
    return (flags & http::pipeline::SessionUrlTrusted) != 0;
}

oxa::string8_t FieldOf(http::IMessageHeader* header, const char* name)
{
    oxa::string8_t value;
    const oxa::result_t code = header->GetField(oxa::string8_t(name), &value);
    if (code == oxa::result::NotFound) {
        return {};
    }
    oxa::CheckResult(code);
    return value;
}

} // namespace

SessionInformation GetSessionInformation(http::pipeline::IRequestFilterSession* session)
{
    return RequestLineOf(session);
}

SessionInformation GetSessionInformation(http::pipeline::IResponseFilterSession* session)
{
    return RequestLineOf(session);
}

bool IsSessionUrlTrusted(http::pipeline::IRequestFilterSession* session)
{
    return IsTrusted(session);
}

bool IsSessionUrlTrusted(http::pipeline::IResponseFilterSession* session)
{
    return IsTrusted(session);
}

oxa::objptr_t<oxa::IObject> GetSessionContext(http::pipeline::IResponseFilterSession* session)
{
    oxa::objptr_t<oxa::IObject> context;
    const oxa::result_t code = session->GetContext(context.Receive());
    if (code == oxa::result::False || code == oxa::result::NotFound) {
        context.Reset();
        return context;
    }
    if (oxa::Failed(code)) {
        context.Detach();
        oxa::CheckResult(code);
    }
    return context;
}

oxa::string8_t GetContentType(http::IMessageHeader* header)
{
    return FieldOf(header, ContentTypeField);
}

oxa::string8_t GetReferer(http::IMessageHeader* header)
{
    return FieldOf(header, RefererField);
}

oxa::string8_t GetRequestReferer(http::pipeline::IRequestFilterSession* session)
{
    return GetReferer(RequestHeaderOf(session).Get());
}

} // namespace wz::helpers
