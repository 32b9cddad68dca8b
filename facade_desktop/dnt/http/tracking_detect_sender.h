// The cloud record of a tracker that the engine found: what the page's referer, the tracking
// service and the client browser were. Stateless apart from the host services it is given; any
// pipeline thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "pnx/statistics_sender.h"

#include <cstdint>

namespace wz::dnt {

struct TrackingDetection
{
    std::uint32_t processId = 0;
    // As the request carried it.
    oxa::string8_t referer;
    // UTF-8.
    oxa::string8_t trackingServiceName;
    std::uint8_t trackingServiceCategory = 0;
};

struct TrackingDetectServices
{
    app_ctrl::IProcessMonitor* processMonitor = nullptr;
    app_ctrl::ISupportedProcessRegistry* supportedProcessRegistry = nullptr;
    pnx::IStatisticsSender* statisticsSender = nullptr;
    oxa::ITracer* tracer = nullptr;
};

// The scheme and host of `referer` ("http://www.example.org" of "http://www.example.org:8080/a?b"),
// which is all of a page the record reports; an empty referer stays empty, and so does one that is
// no URL: the page wrote it, and the detection is still worth its record.
oxa::string8_t RefererOrigin(const oxa::string8_t& referer);

// Sends a DntTrackingDetect through the statistics sender (which may decline it). A client that
// is not a supported browser throws CheckFailedException; a process that the monitor does not
// know, or a registry failure, throws CheckResultFailedException with the host's code.
void SendTrackingDetect(const TrackingDetection& detection, const TrackingDetectServices& services);

} // namespace wz::dnt
