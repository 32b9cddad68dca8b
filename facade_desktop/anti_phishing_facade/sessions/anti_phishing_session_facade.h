// The component behind class 0x25FF5CF8 (wz/anti_phishing_facade/sessions.h): it hands out the
// anti-phishing sessions of web pages and of mail messages. At its creation it gathers, once,
// every shared service a session needs (the temporary white list, the detection events, the facade
// settings, the database, the cloud analyzers, the statistics aggregators and the heuristic
// engine's session factories) and the null objects of the modes that switch an analysis off; each
// create call picks what the caller's protection mode asks for and reads the facade settings anew.
//
// Nothing in it changes after construction, so create calls may come from any thread at once.
// Sessions keep their own references and may outlive the facade.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer_provider.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator_provider.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing_facade {

class AntiPhishingSessionFacade : public IMailSessionFactory,
                                  public IHttpSessionFactory,
                                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IMailSessionFactory, IHttpSessionFactory>;

    // A locator without the white list, the detection events, the facade settings, the database
    // analyzer, the heuristic engine or the statistics client throws GetInterfaceException; an
    // engine that gives no session factory CheckResultFailedException.
    explicit AntiPhishingSessionFacade(oxa::IServiceLocator* locator);

    // A null or filled `session` answers 0x80000046; a null `settings` 0x80000072.
    oxa::result_t CreateMailSession(std::uint32_t protectionLevel, const MailPlainUrlInfo* info,
                                    const PlainUrlAnalyzerSettings* settings, IMailSession** session) noexcept override;

    // A null or filled `session`, a null `url` or a null `settings` answers 0x80000072.
    oxa::result_t CreateHttpSession(const char* url, std::uint32_t protectionLevel,
                                    const HttpResponseDescription* description,
                                    const PlainUrlAnalyzerSettings* settings, http::IHttpMissedDetect* missedDetect,
                                    IHttpSession** session) noexcept override;
    // A null `approver` answers 0x80000072 as well.
    oxa::result_t CreateHttpSessionWithApprover(const char* url, std::uint32_t protectionLevel,
                                                const HttpResponseDescription* description,
                                                const PlainUrlAnalyzerSettings* settings,
                                                http::IHttpMissedDetect* missedDetect, IVerdictApprover* approver,
                                                IHttpSession** session) noexcept override;

private:
    oxa::objptr_t<IHttpSession> CreateHttpSessionProxy(const char* url, std::uint32_t protectionLevel,
                                                       const HttpResponseDescription* description,
                                                       const PlainUrlAnalyzerSettings& settings,
                                                       http::IHttpMissedDetect* missedDetect,
                                                       oxa::objptr_t<IVerdictApprover> approver) const;
    std::uint8_t AcceptSilentHeuristicVerdicts() const;

    // Released in the reverse order.
    const oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> m_whiteUrls;
    const oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> m_detectionEvents;
    const oxa::objptr_t<anti_phishing::IAntiPhishingFacadeSettings> m_settings;
    const oxa::objptr_t<services::anti_phishing::heuristic::IMailSession> m_mailSessionDummy;
    const oxa::objptr_t<services::anti_phishing::heuristic::IHttpSession> m_httpSessionDummy;
    const oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> m_database;
    // Sessions of web pages never ask the database itself: this one finds nothing and gives the
    // real one's stamp.
    const oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> m_databaseDummy;
    const internal::PnxStatisticsAggregatorProvider m_statisticsAggregators;
    const PnxUrlAnalyzerProvider m_cloudAnalyzers;
    const oxa::objptr_t<http::IHttpMissedDetect> m_missedDetectDummy;
    const std::shared_ptr<const helpers::ApplicationInfoProvider> m_applicationInfo;
    oxa::objptr_t<services::anti_phishing::heuristic::IMailSessionFactory> m_heuristicMailSessions;
    oxa::objptr_t<services::anti_phishing::heuristic::IHttpSessionFactory> m_heuristicHttpSessions;
};

// What the heuristic engine's session factories are given: 1, 2 or 3 as they are; any other value
// throws std::runtime_error.
services::anti_phishing::heuristic::ProtectionLevel ConvertProtectionLevel(std::uint32_t protectionLevel);

} // namespace wz::anti_phishing_facade
