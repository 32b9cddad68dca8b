#include "facade_desktop/anti_phishing_facade/sessions/anti_phishing_session_facade.h"

#include "facade_desktop/anti_phishing_facade/cloud/made_object.h"
#include "facade_desktop/anti_phishing_facade/dummies/facade_dummies.h"
#include "facade_desktop/anti_phishing_facade/sessions/http_session_proxy.h"
#include "facade_desktop/anti_phishing_facade/sessions/mail_session_proxy.h"
#include "facade_desktop/anti_phishing_facade/sessions/session_modes.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"

#include <stdexcept>
#include <utility>

namespace wz::anti_phishing_facade {
namespace {

namespace heuristic = services::anti_phishing::heuristic;

constexpr heuristic::ProtectionLevel LowestProtectionLevel = 1;
constexpr heuristic::ProtectionLevel HighestProtectionLevel = 3;

oxa::objptr_t<heuristic::IAntiPhishingService> HeuristicService(oxa::IServiceLocator* locator)
{
    return oxa::GetInterface<heuristic::IAntiPhishingService>(locator);
}

// The engine's answers go through Made: success without an object is a failure, and a failed
// call hands out no reference.
oxa::objptr_t<heuristic::IMailSessionFactory> MailSessionFactory(heuristic::IAntiPhishingService& service)
{
    return internal::Made<heuristic::IMailSessionFactory>(
        [&](auto& factory) { return service.GetMailSessionFactory(factory.Receive()); });
}

oxa::objptr_t<heuristic::IHttpSessionFactory> HttpSessionFactory(heuristic::IAntiPhishingService& service)
{
    return internal::Made<heuristic::IHttpSessionFactory>(
        [&](auto& factory) { return service.GetHttpSessionFactory(factory.Receive()); });
}

} // namespace

heuristic::ProtectionLevel ConvertProtectionLevel(std::uint32_t protectionLevel)
{
    if (protectionLevel < LowestProtectionLevel || protectionLevel > HighestProtectionLevel) {
        throw std::runtime_error("ConvertProtectionLevel invalid protectionLevel");
    }
    return protectionLevel;
}

AntiPhishingSessionFacade::AntiPhishingSessionFacade(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_whiteUrls(oxa::GetInterface<anti_phishing::ITemporaryWhiteUrls>(locator)),
      m_detectionEvents(oxa::GetInterface<anti_phishing::IAntiPhishingDetectionEvents>(locator)),
      m_settings(oxa::GetInterface<anti_phishing::IAntiPhishingFacadeSettings>(locator)),
      m_mailSessionDummy(CreateMailSessionDummy()),
      m_httpSessionDummy(CreateHttpSessionDummy()),
      m_database(oxa::GetInterface<anti_phishing::deterministic::IPlainUrlAnalyzer>(locator)),
      m_databaseDummy(internal::CreatePlainUrlAnalyzerDummy(locator, m_database)),
      m_statisticsAggregators(locator),
      m_cloudAnalyzers(locator),
      m_missedDetectDummy(CreateHttpMissedDetectDummy()),
      m_applicationInfo(std::make_shared<const helpers::ApplicationInfoProvider>(locator))
{
    const auto service = HeuristicService(locator);
    m_heuristicMailSessions = MailSessionFactory(*service);
    m_heuristicHttpSessions = HttpSessionFactory(*service);
}

oxa::result_t AntiPhishingSessionFacade::CreateMailSession(std::uint32_t protectionLevel, const MailPlainUrlInfo* info,
                                                           const PlainUrlAnalyzerSettings* settings,
                                                           IMailSession** session) noexcept
{
    if (session == nullptr || *session != nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        const std::uint8_t acceptSilent = AcceptSilentHeuristicVerdicts();
        std::uint32_t cloudWaitTimeout = 0;
        oxa::CheckResult(m_settings->GetCloudWaitTimeout(&cloudWaitTimeout));

        oxa::objptr_t<heuristic::IMailSession> heuristicSession = m_mailSessionDummy;
        if (internal::UsesHeuristics(settings->mode)) {
            const heuristic::ProtectionLevel level = ConvertProtectionLevel(protectionLevel);
            heuristicSession = internal::Made<heuristic::IMailSession>(
                [&](auto& made) { return m_heuristicMailSessions->CreateSession(&level, made.Receive()); });
        }

        *session = CreateMailSessionProxy(
                       {
                           .locator = Locator(),
                           .deterministicAnalyzer = m_database,
                           .whiteUrlList = m_whiteUrls,
                           .antiPhishingDetectionEvents = m_detectionEvents,
                           .heuristicMailSession = std::move(heuristicSession),
                           .pnxUrlAnalyzer = m_cloudAnalyzers.ForMode(settings->mode),
                           .pnxStatisticsAggregator = m_statisticsAggregators.Select(settings->sendStatistics),
                           .mailInfo = info,
                           .cloudWaitTimeout = cloudWaitTimeout,
                           .acceptSilentHeuristicVerdicts = acceptSilent,
                           .mode = settings->mode,
                           .applicationInfo = m_applicationInfo,
                       })
                       .Detach();
    });
}

oxa::result_t AntiPhishingSessionFacade::CreateHttpSession(const char* url, std::uint32_t protectionLevel,
                                                           const HttpResponseDescription* description,
                                                           const PlainUrlAnalyzerSettings* settings,
                                                           http::IHttpMissedDetect* missedDetect,
                                                           IHttpSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr && *session == nullptr);
        oxa::Check(url != nullptr && settings != nullptr);
        *session = CreateHttpSessionProxy(url, protectionLevel, description, *settings, missedDetect,
                                          internal::CreateVerdictApproverDummy(Locator()))
                       .Detach();
    });
}

oxa::result_t AntiPhishingSessionFacade::CreateHttpSessionWithApprover(const char* url, std::uint32_t protectionLevel,
                                                                       const HttpResponseDescription* description,
                                                                       const PlainUrlAnalyzerSettings* settings,
                                                                       http::IHttpMissedDetect* missedDetect,
                                                                       IVerdictApprover* approver,
                                                                       IHttpSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr && *session == nullptr);
        oxa::Check(approver != nullptr);
        oxa::Check(url != nullptr && settings != nullptr);
        *session = CreateHttpSessionProxy(url, protectionLevel, description, *settings, missedDetect,
                                          oxa::objptr_t<IVerdictApprover>(approver))
                       .Detach();
    });
}

oxa::objptr_t<IHttpSession> AntiPhishingSessionFacade::CreateHttpSessionProxy(
    const char* url, std::uint32_t protectionLevel, const HttpResponseDescription* description,
    const PlainUrlAnalyzerSettings& settings, http::IHttpMissedDetect* missedDetect,
    oxa::objptr_t<IVerdictApprover> approver) const
{
    http::IHttpMissedDetect* const lateDetections = missedDetect != nullptr ? missedDetect : m_missedDetectDummy.Get();
    const oxa::string8_t urlText(url);
    const std::uint8_t silentIsCritical = AcceptSilentHeuristicVerdicts();

    oxa::objptr_t<heuristic::IHttpSession> heuristicSession = m_httpSessionDummy;
    if (internal::UsesHeuristics(settings.mode)) {
        const heuristic::ProtectionLevel level = ConvertProtectionLevel(protectionLevel);
        const heuristic::HeaderList headers = description != nullptr ? description->headers : heuristic::HeaderList();
        heuristicSession = internal::Made<heuristic::IHttpSession>(
            [&](auto& made) { return m_heuristicHttpSessions->CreateSession(&level, url, &headers, made.Receive()); });
    }

    return anti_phishing_facade::CreateHttpSessionProxy({
        .locator = Locator(),
        .databaseAnalyzer = m_databaseDummy,
        .whiteUrls = m_whiteUrls,
        .detectionEvents = m_detectionEvents,
        .heuristicSession = std::move(heuristicSession),
        .cloudAnalyzer = m_cloudAnalyzers.ForMode(settings.mode),
        .statisticsAggregator = m_statisticsAggregators.Select(settings.sendStatistics),
        .url = urlText,
        .description = description,
        .silentIsCritical = silentIsCritical,
        .mode = settings.mode,
        .approver = std::move(approver),
        .missedDetect = oxa::objptr_t<http::IHttpMissedDetect>(lateDetections),
        .applicationInfo = m_applicationInfo,
    });
}

std::uint8_t AntiPhishingSessionFacade::AcceptSilentHeuristicVerdicts() const
{
    std::uint8_t accept = 0;
    oxa::CheckResult(m_settings->GetAcceptSilentHeuristicVerdicts(&accept));
    return accept;
}

} // namespace wz::anti_phishing_facade
