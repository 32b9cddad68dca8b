/*
 * Decides on a page in two places that share one white list and one set of prohibited categories.
 * Analyze takes a request through the white list, then the cache, and ends in allow, pending or a
 * final verdict. CreateSession takes a response through the same white list and then leaves the
 * decision to a session object. OnFalsePositive feeds the list that both consult first. Initialize
 * has to succeed before Analyze or CreateSession is called, because they use the cache, the cloud
 * and the prohibited categories unchecked.
 */
#include "facade_desktop/web_site_blocker/web_site_blocker.h"

#include "facade_desktop/web_site_blocker/final_verdict.h"
#include "facade_desktop/web_site_blocker/web_site_control_session.h"
#include "internal/helpers/web_site_control/allowed_session.h"
#include "internal/helpers/web_site_control/cloud_only_url_analyzer.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "wz/url_processing/url.h"

#include <cstdint>
#include <utility>

namespace wz::web_site_blocker {
namespace {

namespace wsc = wz::web_site_control;
using helpers::web_site_control::BlockerVerdictText;

} // namespace

WebSiteBlocker::WebSiteBlocker(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_dispatchers(oxa::GetInterface<http::IHttpMissedDetectDispatcherFactory>(locator)),
      m_whiteList(oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(locator).Get())
{}

void WebSiteBlocker::Initialize(WebSiteBlockerParameters parameters)
{
    oxa::Check(parameters.cache && parameters.cloud && parameters.eventsSink);
    // Built once here and then shared by Analyze and the sessions, so both sides judge by the same
    // list.
    m_prohibited = detail::CreateProhibitedIntersectionProvider(Locator(), std::move(parameters.prohibited));
    m_cache = std::move(parameters.cache);
    m_cloud = std::move(parameters.cloud);
    m_eventsSink = std::move(parameters.eventsSink);
}

oxa::result_t WebSiteBlocker::Analyze(const oxa::string16_t& /*userId*/, const wsc::RequestInfo& request,
                                      wsc::Verdict& verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Asked before the cache, so that a reported page passes even while the cache holds
        // prohibited categories for it, and no cloud request is sent for it.
        if (m_whiteList.Contains(request.url)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "White listed: ", request.url);
            verdict = helpers::web_site_control::MakeAllowVerdict(wsc::VerdictReason::WhiteList);
            return;
        }
        const oxa::string16_t url = helpers::text::CastToUtf16(request.url);
        url_reputation::wcc::Response answer;
        // A miss is a successful call that leaves answer.isValid false. A failing cache throws
        // here instead, so it neither yields a pending verdict nor starts a cloud request.
        oxa::CheckResult(m_cache->Analyze(url, answer));
        if (!answer.isValid) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Cache miss: ", request.url);
            // Nobody waits for the answer: it only reaches the cache, for the response side and
            // for the next request.
            helpers::web_site_control::SendCloudRequestNoAnswer(*m_cloud, url);
            verdict = detail::MakePendingVerdict();
            return;
        }
        verdict = detail::MakeFinalVerdict(*m_prohibited, answer.categories);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Cache hit: ", request.url,
                           ", verdict: ", BlockerVerdictText{verdict.serviceVerdict});
        detail::ReportBlockedSite(*m_eventsSink, Tracer(), url, verdict);
    });
}

oxa::result_t WebSiteBlocker::CreateSession(const oxa::string16_t& /*userId*/, const wsc::ResponseInfo& response,
                                            wsc::IWebSiteControlFacadeSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        if (m_whiteList.Contains(response.url)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "White listed (dummy session): ", response.url);
            *session = helpers::web_site_control::CreateAllowedSession(Locator()).Detach();
            return;
        }
        // The arguments after the locator are those of WebSiteControlSession::Initialize, which
        // sends the cloud request: making the session already starts the lookup. If that throws,
        // *session is not written.
        const detail::SessionServices services{m_prohibited, m_eventsSink, m_dispatchers, m_cloud};
        auto made = oxa::MakeLocatorObject<wsc::IWebSiteControlFacadeSession, detail::WebSiteControlSession>(
            Locator(), helpers::text::CastToUtf16(response.url), static_cast<std::uint32_t>(response.processId),
            services);
        *session = made.Detach();
    });
}

// Affects only later Analyze and CreateSession calls. A session that already exists does not
// consult the white list and goes on judging by categories.
oxa::result_t WebSiteBlocker::OnFalsePositive(const oxa::string16_t& /*userId*/, const oxa::string8_t& url,
                                              bool /*isStrictProhibitedResource*/) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Add to temp white list: ", url);
        // Literally: a '*' in a reported URL frees no other page.
        m_whiteList.AddUrl(url);
    });
}

} // namespace wz::web_site_blocker
