// The plain URL analyzer: for a caller that holds nothing but a URL, whether it leads to phishing
// and who decided. It asks the temporary white list, the database, the cloud cache and, when its
// client may, the cloud itself with a bounded wait; a detection stands only once the approver
// agrees; slots 3 and 4 announce every verdict to the detection events, and approved detections of
// the database and the cloud reach the statistics events. A phishing answer of the cloud that comes
// after the wait goes to the missed-detection sink once the cloud lets the request go.
//
// The plain facade makes one per client with the collaborators of the client's protection mode.
// Nothing in it changes once it is made, so any thread may call it, several at once; a call may
// block for the cloud wait time-out.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/plain/plain_url_analyzer_events.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing_facade {

// What the analyzer knows of its client.
struct AnalyzerClientInfo
{
    // 0 when the client gave none.
    std::uint32_t processId = 0;
    // Not 0: a cache miss is asked of the cloud, and waited for.
    std::uint32_t requestCloud = 0;
    // Empty when the client gave none.
    oxa::string8_t referer;
};

struct PlainUrlAnalyzerParameters
{
    oxa::IServiceLocator* locator = nullptr;
    // The real database, or the null one of the modes that ask none.
    oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> deterministicAnalyzer;
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> whiteUrlList;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> antiPhishingDetectionEvents;
    // Full, cache only or none, by the protection mode.
    oxa::objptr_t<internal::IPnxUrlAnalyzer> pnxUrlAnalyzer;
    AnalyzerClientInfo clientInfo;
    // Milliseconds.
    std::uint32_t cloudWaitTimeout = 0;
    std::shared_ptr<internal::IPlainUrlAnalyzerEvents> plainUrlAnalyzerEvents;
    oxa::objptr_t<IVerdictApprover> verdictApprover;
    // Where slots 3 and 5 send a phishing answer that came too late.
    oxa::objptr_t<http::IHttpMissedDetect> httpMissedDetect;
};

// A new analyzer with one reference. A failed creation, a locator without a URL text normalizer
// among them (the analyzer takes it when it is made), throws SystemException with the failure's
// code; a missing collaborator std::invalid_argument naming it.
oxa::objptr_t<IPlainUrlAnalyzer> CreatePlainUrlAnalyser(const PlainUrlAnalyzerParameters& parameters);

} // namespace wz::anti_phishing_facade
