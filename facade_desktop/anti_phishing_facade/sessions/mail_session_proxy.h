// The anti-phishing session of one mail message. Each URL of the message is judged at once by the
// temporary white list and the database, and the sender's domain by the database; what remains is
// sent to the cloud, one request per URL, and the message's parts go to the heuristic engine's
// mail session. The verdict is a database or cloud detection that has come, else a heuristic
// detection, else whatever the cloud says within the facade settings' time-out. Every verdict is
// announced to the detection events with what the session counted, and detections with a known
// client are posted as statistics records.
//
// The session facade makes one per message and hands it out with one reference. The host feeds and
// asks it on its threads while cloud answers arrive on the cloud client's thread, or inside AddUrl
// when the cache answers; the cloud keeps the session alive while a request is pending, so its
// last reference may go on that thread.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing_facade {

struct MailSessionProxyParameters
{
    oxa::IServiceLocator* locator = nullptr;
    // The real database: mail is judged by it in every mode.
    oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> deterministicAnalyzer;
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> whiteUrlList;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> antiPhishingDetectionEvents;
    // The engine's session, or its null object in the modes without heuristics.
    oxa::objptr_t<services::anti_phishing::heuristic::IMailSession> heuristicMailSession;
    oxa::objptr_t<internal::IPnxUrlAnalyzer> pnxUrlAnalyzer;
    oxa::objptr_t<internal::IPnxStatisticsAggregator> pnxStatisticsAggregator;
    // May be null: then no statistics record is posted and the details get no database record.
    const MailPlainUrlInfo* mailInfo = nullptr;
    // The longest wait of GetVerdict for the cloud, in milliseconds.
    std::uint32_t cloudWaitTimeout = 0;
    // 0: a heuristic detection that the engine marks silent does not count.
    std::uint8_t acceptSilentHeuristicVerdicts = 0;
    std::uint32_t mode = 0;
    std::shared_ptr<const helpers::ApplicationInfoProvider> applicationInfo;
};

// A new session with one reference. A null locator throws std::invalid_argument, a failed
// creation SystemException, a missing collaborator std::invalid_argument naming it.
oxa::objptr_t<IMailSession> CreateMailSessionProxy(const MailSessionProxyParameters& parameters);

} // namespace wz::anti_phishing_facade
