/*
 * Turns a detection into a DntTrackingDetect record and hands it to the statistics sender.
 * SendTrackingDetect first identifies the client's browser from its process ID, then cuts the
 * referer down with RefererOrigin and fills in the record. The browser lookup comes first, so a
 * client that cannot be identified throws before anything is sent.
 */
#include "facade_desktop/dnt/http/tracking_detect_sender.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/helpers/statistics/send_statistics.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "pnx/stat/dnt_records.h"
#include "services/webnetstat/records/record_descriptors.h"

namespace wz::dnt {
namespace {

app_ctrl::BrowserInfo FindBrowser(const TrackingDetectServices& services, std::uint32_t processId)
{
    const auto process = wz::helpers::GetProcessByPid(services.processMonitor, processId);
    app_ctrl::BrowserInfo browser;
    // NotFound is tested ahead of the general check so that it surfaces as CheckFailedException,
    // while other failure codes keep their value in CheckResultFailedException.
    const oxa::result_t found = services.supportedProcessRegistry->GetBrowserInfo(process.Get(), &browser);
    // Only browsers reach the filters, so a client that is none is a broken host.
    oxa::Check(found != oxa::result::NotFound);
    oxa::CheckResult(found);
    return browser;
}

} // namespace

oxa::string8_t RefererOrigin(const oxa::string8_t& referer)
{
    if (referer.empty()) {
        return {};
    }
    oxa::network::UrlComponents<char> parsed;
    try {
        oxa::network::ParseUrl(referer, parsed);
    } catch (const oxa::network::UrlSyntaxError&) {
        return {};
    }
    oxa::network::UrlComponents<char> origin;
    origin.scheme = parsed.scheme;
    origin.host = parsed.host;
    return oxa::network::ComposeUrl(origin);
}

void SendTrackingDetect(const TrackingDetection& detection, const TrackingDetectServices& services)
{
    const app_ctrl::BrowserInfo browser = FindBrowser(services, detection.processId);
    oxa::tracer::Trace(services.tracer, oxa::trace_level::Info,
                       "Send to PNX: pnx::stat::dnt::DntTrackingDetect for referer: ", detection.referer);

    pnx::stat::dnt::DntTrackingDetect record;
    record.referrer = RefererOrigin(detection.referer);
    record.trackingServiceName = detection.trackingServiceName;
    record.trackingServiceCategory = detection.trackingServiceCategory;
    // The record holds the type in eight bits.
    record.browser = static_cast<std::uint8_t>(browser.type);
    record.browserVersion = {browser.major, browser.minor, browser.revision, browser.build};
    webnetstat::SendStatistics(record, *services.statisticsSender, services.tracer);
}

} // namespace wz::dnt
