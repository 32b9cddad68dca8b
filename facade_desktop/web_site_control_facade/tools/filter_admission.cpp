/*
 * Both overloads forward to one template, so request and response sessions are judged by the same
 * rule and leave the same traces. The trust bit is queried and traced first; the decision itself
 * comes from IsSessionIgnored.
 */
#include "facade_desktop/web_site_control_facade/tools/filter_admission.h"

#include "internal/helpers/pipeline/session_admission.h"
#include "internal/helpers/pipeline/session_information.h"
#include "internal/oxa/record_stream.h"

namespace wz::web_site_control {
namespace {

template <class Session>
bool IsSessionAdmitted(Session* session, std::uint8_t skipTrustedUrl, oxa::ITracer* tracer, const char* factoryName)
{
    // Queried even when the setting is off, so the trace shows the bit either way; a host failure
    // here throws before any decision.
    const bool trusted = wz::helpers::IsSessionUrlTrusted(session);
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, factoryName, "m_skipTrustedUrl=", skipTrustedUrl,
                       ", IsSessionUrlTrusted(session)=", static_cast<std::uint32_t>(trusted ? 1 : 0));
    // Any nonzero setting selects SkipFirst. With 0 and a trusted URL the trace shows 0 and 1, and
    // trust does not count in the decision.
    const auto rule =
        skipTrustedUrl != 0 ? wz::helpers::TrustedUrlRule::SkipFirst : wz::helpers::TrustedUrlRule::Ignored;
    if (wz::helpers::IsSessionIgnored(session, rule)) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Ignore session");
        return false;
    }
    return true;
}

} // namespace

bool IsAdmitted(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
                std::uint8_t skipTrustedUrl, oxa::ITracer* tracer, const char* factoryName)
{
    return IsSessionAdmitted(session, skipTrustedUrl, tracer, factoryName);
}

bool IsAdmitted(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                std::uint8_t skipTrustedUrl, oxa::ITracer* tracer, const char* factoryName)
{
    return IsSessionAdmitted(session, skipTrustedUrl, tracer, factoryName);
}

} // namespace wz::web_site_control
