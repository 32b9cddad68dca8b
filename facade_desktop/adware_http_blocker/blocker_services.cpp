/*
 * Reports the outcome for a site twice, first to the host through its events callback and then to
 * the cloud as a statistic. The blocked and the not-blocked report share SendEventsAndStats and
 * differ in the callback, the verdict text and the trace name they pass to it. The host half can
 * throw, while the statistic half ends inside SendAdwareStatistic and cannot fail its caller.
 */
#include "facade_desktop/adware_http_blocker/blocker_services.h"

#include "internal/helpers/url/url_host.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "services/webnetstat/records/send_anti_malware_stat.h"
#include "webnetstat/statistics_records.h"

namespace wz::adware::helpers {
namespace {

constexpr const char* BlockedVerdict = "UFO:(blocked.scc)";
constexpr const char* NotBlockedVerdict = "UFO:(notblocked.scc)";

// The events' results are not looked at: the host decides nothing through them.
using Report = oxa::result_t (IHttpBlockerEvents::*)(const AdwareSiteInfo&) noexcept;

void SendEventsAndStats(const BlockerServices& services, const BlockedSite& site, const char* traceName, Report report,
                        const char* verdict)
{
    oxa::tracer::Trace(services.tracer.Get(), oxa::trace_level::Info, traceName, "; url = ", site.url,
                       "; pid = ", site.processId);
    // SiteOf is evaluated before the callback runs. When it throws on text that is no URL, the
    // exception leaves this function, and neither the callback nor the statistic follows.
    static_cast<void>(((*services.events).*report)(SiteOf(site.url, site.processId)));
    SendAdwareStatistic(services, site, verdict);
}

} // namespace

AdwareSiteInfo SiteOf(const oxa::string8_t& url, std::int32_t processId)
{
    return {wz::helpers::text::ToUtf8(wz::helpers::ExtractUrlHost(wz::helpers::text::ToUtf16(url))),
            static_cast<std::uint32_t>(processId)};
}

void SendEventsAndStatsOnBlocked(const BlockerServices& services, const BlockedSite& site)
{
    SendEventsAndStats(services, site, "wz::adware::helpers::SendEventsAndStatsOnBlocked",
                       &IHttpBlockerEvents::OnBlocked, BlockedVerdict);
}

void SendEventsAndStatsOnNotBlocked(const BlockerServices& services, const BlockedSite& site)
{
    SendEventsAndStats(services, site, "wz::adware::helpers::SendEventsAndStatsOnNotBlocked",
                       &IHttpBlockerEvents::OnNotBlocked, NotBlockedVerdict);
}

void SendAdwareStatistic(const BlockerServices& services, const BlockedSite& site, const char* verdict) noexcept
{
    // The function is noexcept, so an exception that got past this boundary would end the process.
    // The boundary's result is dropped on purpose, because callers have nothing to undo.
    static_cast<void>(oxa::AtBoundary(services.tracer.Get(), [&] {
        webnetstat::CloudAntiMalwareStat record;
        record.url = site.url;
        record.referer = site.referer;
        record.hostIp = site.hostAddress;
        record.client = anti_malware::internal::HttpFilterClient;
        services.applications->GetApplicationInfoByProcessId(static_cast<std::uint32_t>(site.processId),
                                                             record.application);
        record.silent = false;
        record.verdict = verdict;
        oxa::CheckResult(anti_malware::internal::SendCloudAntiMalwareStat(record, nullptr, services.statistics.Get(),
                                                                          services.allocator.Get()));
    }));
}

} // namespace wz::adware::helpers
