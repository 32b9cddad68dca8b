// The anti-phishing plain facade, the component behind class 0xE688DEA8
// (wz/anti_phishing_facade/plain_url_analyzer.h): it hands out plain URL analyzers to generic,
// HTTP, mail and instant-message clients. At its construction it gathers what every analyzer
// needs: the temporary white list, the detection events, the facade settings and the database of
// the locator, the null database, the statistics aggregators, the cloud analyzers of the modes,
// the null statistics events, the null missed-detection sink and the application information.
// Each create call reads the cloud wait time-out anew and wires a new analyzer with the database
// and cloud analyzers of the caller's protection mode and the statistics events of the client.
//
// The members never change after construction, so any thread may create at once without a lock.
// Analyzers keep their own references and may outlive the facade.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer_provider.h"
#include "facade_desktop/anti_phishing_facade/plain/plain_url_analyzer_events.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator_provider.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace wz::anti_phishing_facade {

class AntiPhishingPlainFacade : public IPlainUrlAnalyzerFactory3,
                                public IHttpPlainUrlAnalyzerFactory,
                                public IMailPlainUrlAnalyzerFactory,
                                public IImPlainUrlAnalyzerFactory,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPlainUrlAnalyzerFactory3, IHttpPlainUrlAnalyzerFactory,
                                          IMailPlainUrlAnalyzerFactory, IImPlainUrlAnalyzerFactory>;

    // A locator without the white list, the detection events, the facade settings or the database
    // throws GetInterfaceException; the cloud analyzers and the statistics aggregators throw what
    // their construction throws.
    explicit AntiPhishingPlainFacade(oxa::IServiceLocator* locator);

    // Every create wants `*analyzer` null and writes it only on success. A client without
    // information gets an analyzer whose detections post no statistics records.

    oxa::result_t Create(const PlainUrlAnalyzerSettings* settings, IPlainUrlAnalyzer** analyzer) noexcept override;

    oxa::result_t Create(const HttpPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                         IPlainUrlAnalyzer** analyzer) noexcept override;
    oxa::result_t CreateWithApprover(const HttpPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                     IVerdictApprover* approver, IPlainUrlAnalyzer** analyzer) noexcept override;

    oxa::result_t Create(const MailPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                         IPlainUrlAnalyzer** analyzer) noexcept override;

    oxa::result_t Create(const ImPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                         IPlainUrlAnalyzer** analyzer) noexcept override;

private:
    // What a client is: its process, its referer and the statistics events of its detections.
    struct Client
    {
        std::uint32_t processId = 0;
        oxa::string8_t referer;
        std::shared_ptr<internal::IPlainUrlAnalyzerEvents> events;
    };

    // The create procedure: `callersApprover` is the caller's approver (which must not be null), or
    // none for a new one that approves everything; `makeClient` describes the client by the
    // checked settings.
    template <class MakeClient>
    oxa::result_t CreateAnalyzer(const PlainUrlAnalyzerSettings* settings,
                                 std::optional<IVerdictApprover*> callersApprover, IPlainUrlAnalyzer** analyzer,
                                 MakeClient&& makeClient) noexcept;
    // An HTTP client, or one without information when `info` is null.
    Client HttpClient(const HttpPlainUrlInfo* info, const PlainUrlAnalyzerSettings& settings) const;
    Client ClientWithoutInformation() const;
    // Statistics events for a client of kind `client`, over the aggregator that `settings` chooses.
    std::shared_ptr<internal::IPlainUrlAnalyzerEvents>
    StatisticsEvents(const PlainUrlAnalyzerSettings& settings, internal::StatisticsClient client,
                     std::uint32_t processId, const oxa::string8_t& referer, const oxa::string8_t& hostIp) const;

    const oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> m_whiteUrls;
    const oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> m_detectionEvents;
    const oxa::objptr_t<anti_phishing::IAntiPhishingFacadeSettings> m_settings;
    const oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> m_database;
    const oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> m_databaseDummy;
    const internal::PnxStatisticsAggregatorProvider m_statisticsAggregators;
    const PnxUrlAnalyzerProvider m_cloudAnalyzers;
    const std::shared_ptr<internal::IPlainUrlAnalyzerEvents> m_eventsDummy;
    const oxa::objptr_t<http::IHttpMissedDetect> m_missedDetectDummy;
    const std::shared_ptr<const helpers::ApplicationInfoProvider> m_applicationInfo;
};

} // namespace wz::anti_phishing_facade
