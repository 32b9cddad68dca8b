// What every part of one adware blocker session shares: the host's callbacks, the statistics
// client and the application-info provider of the component, and the reports that a block and a
// late adware answer make. Set when the session is made and only read afterwards: any thread.
#pragma once

#include "internal/helpers/process_info/application_info_provider.h"
#include "oxa/allocator.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "webnetstat/web_net_stat.h"
#include "wz/adware/http_blocker.h"

#include <cstdint>
#include <memory>

namespace wz::adware {

struct BlockerServices
{
    oxa::objptr_t<oxa::ITracer> tracer;
    oxa::objptr_t<oxa::IAllocator> allocator;
    oxa::objptr_t<IHttpBlockerEvents> events;
    oxa::objptr_t<IBlockApprover> approver;
    oxa::objptr_t<webnetstat::IWebNetStat2> statistics;
    std::shared_ptr<const wz::helpers::ApplicationInfoProvider> applications;
};

// The blocked page or connection: what its reports name.
struct BlockedSite
{
    // UTF-8; on the TLS side the server name.
    oxa::string8_t url;
    oxa::string8_t referer;
    oxa::string8_t hostAddress;
    std::int32_t processId = -1;
};

namespace helpers {

// {the host part of `url`, `processId`}. Text that is no URL throws oxa::network::UrlSyntaxError.
AdwareSiteInfo SiteOf(const oxa::string8_t& url, std::int32_t processId);

// OnBlocked for the site, then the statistic "UFO:(blocked.scc)".
void SendEventsAndStatsOnBlocked(const BlockerServices& services, const BlockedSite& site);
// OnNotBlocked for the site, then the statistic "UFO:(notblocked.scc)".
void SendEventsAndStatsOnNotBlocked(const BlockerServices& services, const BlockedSite& site);

// Posts the cloud record of `site` with `verdict`. A statistic that cannot be made or posted is
// traced at level 300 and goes no further: the block it reports stands all the same.
void SendAdwareStatistic(const BlockerServices& services, const BlockedSite& site, const char* verdict) noexcept;

} // namespace helpers
} // namespace wz::adware
