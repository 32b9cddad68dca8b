#include "services/visited_site_statistics_sender/web_session_monitor_events.h"

#include "internal/helpers/statistics/send_statistics.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/locale_text.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "pnx/stat/visited_site.h"
#include "services/webnetstat/records/record_descriptors.h"

#include <utility>

namespace wz::visited_site {
namespace {

using browser_integration::web_session_monitor::IWebSession;

// Only where the user went is reported: no user information, port, query or fragment.
oxa::string8_t ReduceUrl(const oxa::string8_t& url)
{
    oxa::network::UrlComponents<char> parsed;
    oxa::network::ParseUrl(url, parsed);
    oxa::network::UrlComponents<char> reduced;
    reduced.scheme = parsed.scheme;
    reduced.host = parsed.host;
    reduced.path = parsed.path;
    return oxa::network::ComposeUrl(reduced);
}

} // namespace

WebSessionMonitorEvents::WebSessionMonitorEvents(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "WebSessionMonitorEvents created");
}

void WebSessionMonitorEvents::Initialize(oxa::objptr_t<pnx::IStatisticsSender> statisticsSender) noexcept
{
    m_statisticsSender = std::move(statisticsSender);
}

oxa::result_t WebSessionMonitorEvents::OnSessionActivated(IWebSession* /*session*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t WebSessionMonitorEvents::OnSessionDeactivated(IWebSession* /*session*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t WebSessionMonitorEvents::OnSessionCreated(IWebSession* session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::string16_t url;
        oxa::CheckResult(session->GetUrl(&url));
        const pnx::stat::visited_site::VisitedSite site{ReduceUrl(wz::helpers::text::WideToMultiByte(url))};
        webnetstat::SendStatistics(site, *m_statisticsSender, Tracer());
    });
}

oxa::result_t WebSessionMonitorEvents::OnSessionClosed(IWebSession* /*session*/) noexcept
{
    return oxa::result::Ok;
}

} // namespace wz::visited_site
