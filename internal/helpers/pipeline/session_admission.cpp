#include "internal/helpers/pipeline/session_admission.h"

#include "internal/helpers/pipeline/session_information.h"
#include "internal/helpers/text/case_conversion.h"

namespace wz::helpers {

namespace {

template <class Session>
bool IsIgnored(Session* session, TrustedUrlRule rule)
{
    if (rule == TrustedUrlRule::ReadFirst) {
        const bool trusted = IsSessionUrlTrusted(session);
        return !IsSupportedHttpMethod(GetSessionInformation(session).method) || trusted;
    }
    if (rule == TrustedUrlRule::SkipFirst && IsSessionUrlTrusted(session)) {
        return true;
    }
    return !IsSupportedHttpMethod(GetSessionInformation(session).method);
}

} // namespace

bool IsSessionIgnored(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
                      TrustedUrlRule rule)
{
    return IsIgnored(session, rule);
}

bool IsSessionIgnored(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                      TrustedUrlRule rule)
{
    return IsIgnored(session, rule);
}

} // namespace wz::helpers
