#include "facade_desktop/anti_phishing_facade/sessions/mail_session_proxy.h"

#include "app_core/url_text_normalizer.h"
#include "facade_desktop/anti_phishing_facade/charset/io_charset_converter.h"
#include "facade_desktop/anti_phishing_facade/cloud/cloud_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/cloud/verdict_context.h"
#include "facade_desktop/anti_phishing_facade/database/deterministic_analyzer_wrapper.h"
#include "facade_desktop/anti_phishing_facade/sessions/mail_url_statistics.h"
#include "facade_desktop/anti_phishing_facade/sessions/session_modes.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "webnetstat/statistics_records.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace wz::anti_phishing_facade {
namespace {

namespace heuristic = services::anti_phishing::heuristic;
using internal::UsesCloud;
using internal::UsesHeuristics;

// The `client` of the statistics records of mail.
constexpr std::uint8_t MailClient = 1;

constexpr Verdict DatabaseDetection{1, DetectSource::Database};
constexpr Verdict CloudDetection{1, DetectSource::Cloud};
constexpr Verdict HeuristicDetection{1, DetectSource::Heuristic};

constexpr const char* GetVerdictMethod = "anti_phishing_facade::MailSessionProxy::GetVerdict";
constexpr const char* HeuristicStatisticMethod = "MailSessionProxy::SendHeuristicStatisticOnce";

bool IsEmpty(const char* text) noexcept
{
    return text == nullptr || *text == '\0';
}

class MailSessionProxy : public IMailSession,
                         public internal::ICloudUrlAnalyzerListener,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    // The cloud's listener is the session's own business: it is not offered.
    using Interfaces = oxa::InterfaceList<IMailSession>;

    explicit MailSessionProxy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const MailSessionProxyParameters& parameters);

    oxa::result_t AppendBody(const char* charset, oxa::IIO* body) noexcept override;
    oxa::result_t AppendSubject(const char* subject) noexcept override;
    oxa::result_t AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept override;
    oxa::result_t AddUrl(const char* url) noexcept override;
    oxa::result_t SetObjectOrigin(const char* sender) noexcept override;
    oxa::result_t AppendAttachmentName(const char* name) noexcept override;
    oxa::result_t GetVerdict(Verdict* verdict) noexcept override;
    oxa::result_t GetSessionStatistics(MailSessionStatistics* statistics) noexcept override;
    oxa::result_t GetVerdictDetails(VerdictDetails* details) noexcept override;
    oxa::result_t Reserved12() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    void AnalyzingUrlDone(const internal::AnalyzedUrl& analyzed) noexcept override;
    void PendingStateChanged(std::uint8_t finished) noexcept override;
    void NoRequestPending() noexcept override;

private:
    // Hands a message part to the engine, unless the message is known to be phishing already or
    // the mode asks no heuristics.
    template <class Call>
    oxa::result_t PassPart(Call&& call) noexcept;
    bool Detected() const;
    bool CheckWithDatabase(const oxa::string8_t& text);
    void StoreDetection(const oxa::string8_t& url, Verdict verdict);
    void CountAnalyzed();

    void SendDeterministicStatistics(const MailPlainUrlInfo& client, const oxa::string8_t& url,
                                     const DatabaseRecordInfo& record);
    void SendCloudStatistics(const MailPlainUrlInfo& client, const oxa::string8_t& url);
    // True for the one caller that is to send the heuristic record: the first to ask.
    bool ClaimHeuristicStatistic();
    void SendHeuristicStatistic();

    // Released in the reverse order; the cloud analyzer, which cancels what is still pending,
    // goes last of all.
    std::optional<internal::CloudUrlAnalyzer> m_cloudAnalyzer;
    std::unique_ptr<const DeterministicAnalyzerWrapper> m_database;
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> m_whiteUrls;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> m_detectionEvents;
    oxa::objptr_t<heuristic::IMailSession> m_heuristicSession;
    internal::VerdictContext m_verdictContext;

    mutable std::mutex m_statisticsLock;
    std::uint32_t m_analyzedUrls = 0;
    oxa::types::vector_t<DetectedUrl> m_detectedUrls;

    std::uint32_t m_cloudWaitTimeout = 0;
    std::uint8_t m_acceptSilentHeuristicVerdicts = 0;
    std::atomic<bool> m_heuristicDetected{false};
    std::atomic<bool> m_cloudAnalysisFinished{false};
    std::atomic<bool> m_heuristicStatisticSent{false};
    // Claimed under the cloud's count lock, sent once it is released.
    std::atomic<bool> m_heuristicStatisticDue{false};
    oxa::objptr_t<internal::IPnxStatisticsAggregator> m_statisticsAggregator;
    internal::StatisticAgregator m_heuristicUrls;
    std::uint32_t m_mode = internal::ProtectionModeUntilInit;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    std::optional<MailPlainUrlInfo> m_mailInfo;
    std::shared_ptr<const helpers::ApplicationInfoProvider> m_applicationInfo;
};

void MailSessionProxy::Initialize(const MailSessionProxyParameters& parameters)
{
    m_normalizer = oxa::GetInterface<app_core::IUrlTextNormalizer>(Locator());

    if (!parameters.deterministicAnalyzer || !parameters.whiteUrlList || !parameters.heuristicMailSession) {
        throw std::invalid_argument("MailSessionProxy::Init invalid_arguments");
    }
    if (!parameters.antiPhishingDetectionEvents) {
        throw std::invalid_argument("MailSessionProxy::Init invalid_argument: m_antiPhishingDetectionEvents");
    }
    if (!parameters.pnxUrlAnalyzer) {
        throw std::invalid_argument("MailSessionProxy::Init invalid_argument: m_pnxUrlAnalyzer");
    }
    if (!parameters.pnxStatisticsAggregator) {
        throw std::invalid_argument("MailSessionProxy::Init invalid_argument: m_pnxStatisticsAggregator");
    }

    m_cloudAnalyzer.emplace(Locator(), parameters.pnxUrlAnalyzer,
                            static_cast<internal::ICloudUrlAnalyzerListener*>(this));
    m_statisticsAggregator = parameters.pnxStatisticsAggregator;
    m_database = std::make_unique<const DeterministicAnalyzerWrapper>(oxa::objptr_t<oxa::ITracer>(Tracer()),
                                                                      parameters.deterministicAnalyzer, m_normalizer);
    m_whiteUrls = parameters.whiteUrlList;
    m_detectionEvents = parameters.antiPhishingDetectionEvents;
    m_heuristicSession = parameters.heuristicMailSession;
    m_cloudWaitTimeout = parameters.cloudWaitTimeout;
    m_acceptSilentHeuristicVerdicts = parameters.acceptSilentHeuristicVerdicts;
    m_mode = parameters.mode;
    m_applicationInfo = parameters.applicationInfo;
    if (parameters.mailInfo != nullptr) {
        m_mailInfo = *parameters.mailInfo;
    }
}

template <class Call>
oxa::result_t MailSessionProxy::PassPart(Call&& call) noexcept
{
    return oxa::AtBoundary(Tracer(), [&]() -> oxa::result_t {
        if (Detected() || !UsesHeuristics(m_mode)) {
            return oxa::result::Ok;
        }
        return std::forward<Call>(call)(*m_heuristicSession);
    });
}

oxa::result_t MailSessionProxy::AppendBody(const char* charset, oxa::IIO* body) noexcept
{
    return PassPart([&](heuristic::IMailSession& session) {
        const oxa::objptr_t<oxa::IIO> utf8 = CreateUtf8IIO(charset, body);
        return session.AppendBody(charset, utf8.Get());
    });
}

oxa::result_t MailSessionProxy::AppendSubject(const char* subject) noexcept
{
    return PassPart([&](heuristic::IMailSession& session) { return session.AppendSubject(subject); });
}

oxa::result_t MailSessionProxy::AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept
{
    return PassPart([&](heuristic::IMailSession& session) { return session.AppendHeader(name, value, part); });
}

oxa::result_t MailSessionProxy::AppendAttachmentName(const char* name) noexcept
{
    return PassPart([&](heuristic::IMailSession& session) { return session.AppendAttachmentName(name); });
}

oxa::result_t MailSessionProxy::AddUrl(const char* url) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        if (IsEmpty(url)) {
            throw std::invalid_argument("MailSessionProxy::AddUrl: url is incorrect");
        }
        if (Detected()) {
            return;
        }
        CountAnalyzed();

        const oxa::string8_t text(url);
        anti_phishing::TemporaryWhiteUrlEntry listed;
        const oxa::result_t whiteListed = m_whiteUrls->Contains(text, &listed);
        if (whiteListed == oxa::result::Ok) {
            return;
        }
        oxa::Check(whiteListed == oxa::result::NotFound);

        if (CheckWithDatabase(text)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "MailSessionProxy::AddUrl. Phishing(database): ", text);
            return;
        }
        if (UsesCloud(m_mode)) {
            oxa::CheckResult(m_cloudAnalyzer.value().AnalyzeUrl(url));
        }
        if (UsesHeuristics(m_mode)) {
            std::uint8_t ignored = 0;
            oxa::CheckResult(m_heuristicSession->AddUrl(url, &ignored));
            if (ignored == 0) {
                m_heuristicUrls.AddUrl(text);
            }
        }
    });
}

oxa::result_t MailSessionProxy::SetObjectOrigin(const char* sender) noexcept
{
    return oxa::AtBoundary(Tracer(), [&]() -> oxa::result_t {
        if (IsEmpty(sender)) {
            throw std::invalid_argument("MailSessionProxy::SetObjectOrigin: address is incorrect");
        }
        if (Detected()) {
            return oxa::result::Ok;
        }

        // The white list holds pages the user chose to open; a sender is no page.
        const oxa::string8_t domain = internal::SenderDomain(sender);
        if (!domain.empty()) {
            CountAnalyzed();
            if (CheckWithDatabase(domain)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "MailSessionProxy::SetObjectOrigin. Phishing(database): ", domain);
                return oxa::result::Ok;
            }
            if (UsesCloud(m_mode)) {
                oxa::CheckResult(m_cloudAnalyzer.value().AnalyzeUrl(domain.c_str()));
            }
        }
        if (UsesHeuristics(m_mode)) {
            return m_heuristicSession->SetObjectOrigin(sender);
        }
        return oxa::result::Ok;
    });
}

oxa::result_t MailSessionProxy::GetVerdict(Verdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        Verdict answer = m_verdictContext.GetVerdict();
        if (answer.detected != 0) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, GetVerdictMethod, ": Deterministic AntiPhishing");
        } else {
            bool heuristicAnswer = false;
            if (UsesHeuristics(m_mode)) {
                std::uint16_t engineVerdict = 0;
                oxa::CheckResult(m_heuristicSession->GetVerdict(&engineVerdict));
                if ((engineVerdict & heuristic::PhishingVerdictMask) != 0) {
                    HeuristicVerdictInfo details;
                    oxa::CheckResult(m_heuristicSession->GetVerdictDetails(&details));
                    const bool silent = details.silent != 0;
                    m_verdictContext.SetHeuristic(details);
                    m_heuristicDetected.store(true);
                    if (m_cloudAnalysisFinished.load() && ClaimHeuristicStatistic()) {
                        SendHeuristicStatistic();
                    }
                    if (!silent || m_acceptSilentHeuristicVerdicts != 0) {
                        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, GetVerdictMethod,
                                           ": Heuristic AntiPhishing");
                        answer = HeuristicDetection;
                        heuristicAnswer = true;
                    }
                }
            }
            if (!heuristicAnswer) {
                if (!m_verdictContext.Wait(m_cloudWaitTimeout)) {
                    oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, GetVerdictMethod,
                                       ": Cloud timeout has expired: ", m_cloudWaitTimeout);
                }
                answer = m_verdictContext.GetVerdict();
            }
        }
        *verdict = answer;

        anti_phishing::Statistics counted;
        {
            const std::lock_guard lock(m_statisticsLock);
            counted.analyzedUrlsNumber = m_analyzedUrls;
            counted.phishingDetectedUrlsNumber = static_cast<std::uint32_t>(m_detectedUrls.size());
        }
        const oxa::result_t pulsed = m_detectionEvents->OnMailSessionVerdictProvided(&answer, &counted);
        if (oxa::Failed(pulsed)) {
            oxa::tracer::Trace(
                Tracer(), oxa::trace_level::Warning, GetVerdictMethod,
                ": failed to pulse OnMailSessionVerdictProvided event, res = ", oxa::tracer::Code{pulsed});
        }
    });
}

oxa::result_t MailSessionProxy::GetSessionStatistics(MailSessionStatistics* statistics) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(statistics != nullptr);
        const std::lock_guard lock(m_statisticsLock);
        statistics->analyzedUrls = m_analyzedUrls;
        statistics->detectedUrls = m_detectedUrls;
    });
}

oxa::result_t MailSessionProxy::GetVerdictDetails(VerdictDetails* details) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(details != nullptr);
        *details = m_verdictContext.CopyDetails();
    });
}

void MailSessionProxy::AnalyzingUrlDone(const internal::AnalyzedUrl& analyzed) noexcept
{
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "MailSessionProxy::AnalyzingUrlDone",
                           " url = ", analyzed.url, ", detect = ", analyzed.detected);
        if (analyzed.detected == 0) {
            return;
        }
        m_heuristicUrls.MarkAsSkipped(analyzed.url);
        StoreDetection(analyzed.url, CloudDetection);
        if (m_mailInfo) {
            SendCloudStatistics(*m_mailInfo, analyzed.url);
        }
    });
}

void MailSessionProxy::PendingStateChanged(std::uint8_t finished) noexcept
{
    oxa::AtBoundary(Tracer(), [&] {
        m_verdictContext.SetPendingState(finished != 0);
        m_cloudAnalysisFinished.store(finished != 0);
        // Only decided here, under the cloud's count lock: the record goes out in NoRequestPending.
        if (finished != 0 && m_heuristicDetected.load() && ClaimHeuristicStatistic()) {
            m_heuristicStatisticDue.store(true);
        }
    });
}

void MailSessionProxy::NoRequestPending() noexcept
{
    if (m_heuristicStatisticDue.exchange(false)) {
        SendHeuristicStatistic();
    }
}

bool MailSessionProxy::Detected() const
{
    return m_verdictContext.GetVerdict().detected != 0;
}

void MailSessionProxy::CountAnalyzed()
{
    const std::lock_guard lock(m_statisticsLock);
    ++m_analyzedUrls;
}

void MailSessionProxy::StoreDetection(const oxa::string8_t& url, Verdict verdict)
{
    {
        const std::lock_guard lock(m_statisticsLock);
        m_detectedUrls.push_back({url, verdict.source});
    }
    m_verdictContext.StoreDetection(verdict);
}

bool MailSessionProxy::CheckWithDatabase(const oxa::string8_t& text)
{
    DatabaseRecordInfo record;
    // Only a black entry decides: a white one leaves the cloud and the engine to judge.
    if (m_database->Check(text, record) != MatchingVerdict::FoundBlack) {
        return false;
    }
    StoreDetection(text, DatabaseDetection);
    if (m_mailInfo) {
        m_verdictContext.SetDatabaseRecord(record);
        SendDeterministicStatistics(*m_mailInfo, text, record);
    }
    return true;
}

// A statistics record that cannot be made or posted is traced and let go: the verdict and the
// detected list stand whatever the statistics client does.

void MailSessionProxy::SendDeterministicStatistics(const MailPlainUrlInfo& client, const oxa::string8_t& url,
                                                   const DatabaseRecordInfo& record)
{
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "MailSessionProxy::SendDeterministicStatistics",
                           " url = ", url);
        webnetstat::DeterministicAntiPhishingStat statistics;
        statistics.url = url;
        statistics.hostIp = client.hostIp;
        statistics.dbStamp = record.dbStamp;
        statistics.dbRecordId = record.dbRecordId;
        statistics.client = MailClient;
        m_applicationInfo->GetApplicationInfoByProcessId(client.processId, statistics.application);
        oxa::CheckResult(m_statisticsAggregator->SendDeterministicStatistics(statistics));
    });
}

void MailSessionProxy::SendCloudStatistics(const MailPlainUrlInfo& client, const oxa::string8_t& url)
{
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "MailSessionProxy::SendCloudStatistics", " url = ", url);
        webnetstat::CloudAntiPhishingStat statistics;
        statistics.url = url;
        statistics.hostIp = client.hostIp;
        statistics.client = MailClient;
        statistics.dbStamp = m_database->DatabaseStamp();
        m_applicationInfo->GetApplicationInfoByProcessId(client.processId, statistics.application);
        oxa::CheckResult(m_statisticsAggregator->SendCloudStatistics(statistics));
    });
}

bool MailSessionProxy::ClaimHeuristicStatistic()
{
    return m_mailInfo && !m_heuristicStatisticSent.exchange(true);
}

void MailSessionProxy::SendHeuristicStatistic()
{
    if (!m_mailInfo) {
        return;
    }
    const MailPlainUrlInfo& client = *m_mailInfo;
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, HeuristicStatisticMethod);
        HeuristicVerdictInfo details;
        oxa::CheckResult(m_heuristicSession->GetVerdictDetails(&details));
        webnetstat::MailHeuristicAntiPhishingStat statistics;
        statistics.hostIp = client.hostIp;
        statistics.dbStamp = details.dbStamp;
        statistics.target = details.target;
        statistics.weight = details.weight;
        statistics.silent = details.silent != 0;
        statistics.confidence = details.confidence;
        m_applicationInfo->GetApplicationInfoByProcessId(client.processId, statistics.application);
        m_heuristicUrls.Fill(statistics.urls);
        if (statistics.urls.empty()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, HeuristicStatisticMethod,
                               ": heuristicStat.urls is empty");
            return;
        }
        oxa::CheckResult(m_statisticsAggregator->SendMailHeuristicStatistics(statistics));
    });
}

} // namespace

oxa::objptr_t<IMailSession> CreateMailSessionProxy(const MailSessionProxyParameters& parameters)
{
    if (parameters.locator == nullptr) {
        throw std::invalid_argument("MailSessionProxy::Create. sl is 0");
    }
    oxa::Object<MailSessionProxy, oxa::LocatorObjectFactory>* created = nullptr;
    const oxa::result_t code = oxa::CreateLocatorObject<MailSessionProxy>(parameters.locator, &created);
    if (oxa::Failed(code)) {
        throw oxa::SystemException(code, oxa::string16_t(u"MailSessionProxy::CreateInstance. fail"));
    }
    auto session = oxa::objptr_t<IMailSession>::Adopt(created);
    created->Initialize(parameters);
    return session;
}

} // namespace wz::anti_phishing_facade
