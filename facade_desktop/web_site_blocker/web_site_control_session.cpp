/*
 * Judges one response by its URL's categories and ignores the body. Initialize starts the cloud
 * request with a listener as its notifier, GetVerdict polls that listener until a valid answer
 * yields a final verdict, and the destructor tells the listener that nobody will ask again.
 */
#include "facade_desktop/web_site_blocker/web_site_control_session.h"

#include "facade_desktop/web_site_blocker/final_verdict.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "wz/url_reputation/async_request.h"

#include <utility>

namespace wz::web_site_blocker::detail {
namespace {

namespace wsc = wz::web_site_control;
using helpers::web_site_control::BlockerVerdictText;

} // namespace

WebSiteControlSession::WebSiteControlSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

WebSiteControlSession::~WebSiteControlSession()
{
    // Null when Initialize failed before the listener was made.
    if (m_listener) {
        // A failed request is traced by the listener; there is nothing left to do about it.
        static_cast<void>(m_listener->OnSessionEnded());
    }
}

void WebSiteControlSession::Initialize(oxa::string16_t url, std::uint32_t processId, const SessionServices& services)
{
    oxa::Check(services.prohibited && services.eventsSink && services.dispatchers && services.cloud);
    m_url = std::move(url);
    m_prohibited = services.prohibited;
    m_eventsSink = services.eventsSink;

    oxa::Object<ResponseListener, oxa::LocatorObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<ResponseListener>(Locator(), &created));
    // Adopting takes over the reference from creation, so a throw further down does not leak the
    // listener; `created` stays usable while m_listener holds it.
    m_listener = oxa::objptr_t<IReputationResponseProvider>::Adopt(created);
    // Has to come before AnalyzeAsync: from then on the cloud may report on its own thread, and a
    // late answer needs the URL, the dispatchers and the prohibited list.
    created->Initialize(m_url, processId, services.dispatchers, services.prohibited);

    // The request holds the listener until it ends; its handle is not needed.
    oxa::objptr_t<url_reputation::IAsyncRequest> request;
    oxa::CheckResult(services.cloud->AnalyzeAsync(m_url, created, request.Receive()));
}

oxa::result_t
WebSiteControlSession::OnContentData(const traffic_processing::protocollers::http::ByteRange* /*chunk*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t WebSiteControlSession::OnContentEnd() noexcept
{
    return oxa::result::Ok;
}

oxa::result_t WebSiteControlSession::GetVerdict(wsc::Verdict& verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Once set, the verdict stands and the listener is not asked again, so neither a newer
        // answer nor a later request failure changes it.
        if (!m_finalVerdict) {
            url_reputation::wcc::Response answer;
            // Throws when the request has failed, so the caller gets an error and not a pending
            // verdict that would never resolve.
            oxa::CheckResult(m_listener->GetResponse(answer));
            if (!answer.isValid) {
                verdict = MakePendingVerdict();
                return;
            }
            m_finalVerdict = MakeFinalVerdict(*m_prohibited, answer.categories);
        }
        TakeFinalVerdict(*m_finalVerdict, verdict);
    });
}

void WebSiteControlSession::TakeFinalVerdict(const wsc::Verdict& finalVerdict, wsc::Verdict& verdict) const
{
    verdict = finalVerdict;
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Final verdict: ", BlockerVerdictText{verdict.serviceVerdict});
    ReportBlockedSite(*m_eventsSink, Tracer(), m_url, verdict);
}

} // namespace wz::web_site_blocker::detail
