// The anti-phishing session of one web page: the response to a request whose URL the request side
// did not decide. At its creation it asks the temporary white list, the database and the cloud
// cache, and may decide at once; otherwise it has the cloud asked, hands the body to the heuristic
// engine's session (converted to UTF-8 when the response declares another charset) and decides at
// the end of the body. A detection is final only once the approver agrees; database, cloud and
// heuristic detections are posted as statistics records, and the final verdict is announced to
// the detection events when the last reference goes.
//
// The session facade makes one per response and hands it to the caller with the only reference.
// The pipeline feeds it from its threads while the cloud client's thread completes the cloud
// request: the final verdict is kept under the session's own lock, the cloud answer under its
// listener's.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing_facade {

struct HttpSessionProxyParameters
{
    oxa::IServiceLocator* locator = nullptr;
    // The facade hands the null database of its sessions, which finds nothing but gives the stamp
    // of the real one.
    oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> databaseAnalyzer;
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> whiteUrls;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> detectionEvents;
    // The engine's session, or its null object in the modes without heuristics.
    oxa::objptr_t<services::anti_phishing::heuristic::IHttpSession> heuristicSession;
    // Full, cache only or none, by the protection mode.
    oxa::objptr_t<internal::IPnxUrlAnalyzer> cloudAnalyzer;
    oxa::objptr_t<internal::IPnxStatisticsAggregator> statisticsAggregator;
    oxa::string8_t url;
    // May be null: then nothing is converted and no statistics record is posted.
    const HttpResponseDescription* description = nullptr;
    // 1: a heuristic detection that the engine marks silent blocks as any other.
    std::uint8_t silentIsCritical = 0;
    std::uint32_t mode = 0;
    oxa::objptr_t<IVerdictApprover> approver;
    // Where a phishing answer of the cloud goes that comes after the session decided otherwise.
    oxa::objptr_t<http::IHttpMissedDetect> missedDetect;
    std::shared_ptr<const helpers::ApplicationInfoProvider> applicationInfo;
};

// A new session with one reference, which has already asked the white list, the database and the
// cloud cache. A failed creation throws CheckResultFailedException; a locator without a URL text
// normalizer GetInterfaceException; a white list that fails CheckFailedException.
oxa::objptr_t<IHttpSession> CreateHttpSessionProxy(const HttpSessionProxyParameters& parameters);

} // namespace wz::anti_phishing_facade
