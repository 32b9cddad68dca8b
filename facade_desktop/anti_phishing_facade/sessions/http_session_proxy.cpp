#include "facade_desktop/anti_phishing_facade/sessions/http_session_proxy.h"

#include "app_core/url_text_normalizer.h"
#include "facade_desktop/anti_phishing_facade/charset/io_charset_converter.h"
#include "facade_desktop/anti_phishing_facade/cloud/auto_cloud_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/database/deterministic_analyzer_wrapper.h"
#include "facade_desktop/anti_phishing_facade/sessions/session_modes.h"
#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "webnetstat/statistics_records.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace wz::anti_phishing_facade {
namespace {

using anti_phishing::HttpSessionFinalVerdict;
using internal::IsUtf8CharsetName;
using internal::ProtectionModeUntilInit;
using internal::UsesCloud;
using internal::UsesHeuristics;
using services::anti_phishing::heuristic::ByteRange;

// The `client` of the statistics records of web pages.
constexpr std::uint8_t HttpClient = 2;
// The host normalizer's canonical form, in which the cloud knows URLs.
constexpr std::uint32_t CanonicalUrlForm = 2;
// What the cloud request waits for: nothing, since the session polls it.
constexpr std::uint32_t NoWait = 0;

constexpr Verdict NotDetected{0, DetectSource::None};
constexpr Verdict CloudDetection{1, DetectSource::Cloud};
constexpr Verdict CloudClean{0, DetectSource::Cloud};
constexpr Verdict HeuristicDetection{1, DetectSource::Heuristic};

constexpr const char* InitMethod = "HttpSessionProxy::Init";
constexpr const char* ApproveMethod = "HttpSessionProxy::ApproveFinalVerdict";
constexpr const char* HeuristicMethod = "HttpSessionProxy::CheckWithHeuristicAnalyzer";

struct HeuristicCheck
{
    bool detected = false;
    // Detected, but the engine marks it silent and the settings do not accept silent verdicts.
    bool silentVerdict = false;
    oxa::string8_t target;
};

class HttpSessionProxy : public IHttpSession,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IHttpSession>;

    explicit HttpSessionProxy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const HttpSessionProxyParameters& parameters);

    // Announces the final verdict, or {0, 0} when there is none, before the members go.
    void FinalRelease() noexcept;

    oxa::result_t AppendData(const ByteRange* chunk) noexcept override
    {
        std::uint8_t needMoreData = 0;
        return AppendDataWithAnswer(chunk, &needMoreData);
    }
    oxa::result_t EndOfData() noexcept override;
    oxa::result_t GetVerdict(Verdict* verdict) noexcept override;
    oxa::result_t GetVerdictDetails(VerdictDetails* details) noexcept override;
    oxa::result_t AppendDataWithAnswer(const ByteRange* chunk, std::uint8_t* needMoreData) noexcept override;

private:
    struct FinalState
    {
        bool decided = false;
        HttpSessionFinalVerdict verdict;
    };

    FinalState Final() const;
    bool HasFinalVerdict() const;
    void SetFinalVerdict(HttpSessionFinalVerdict verdict);
    void SetFinalVerdictByCloudWithAprove(CloudVerdict verdict);
    std::uint8_t ApproveFinalVerdict(const HttpSessionFinalVerdict& verdict);
    CloudVerdict PollCloudRequest(internal::AutoCloudUrlAnalyzer& request);
    HeuristicCheck CheckWithHeuristicAnalyzer();
    CloudVerdict FromCache(const oxa::string8_t& url) const;

    void SendDeterministicStatistics(const DatabaseRecordInfo& record);
    void SendCloudStatistics(CloudVerdict verdict);
    void SendHeuristicStatistics();
    template <class Record>
    Record StatisticsRecord(const HttpResponseDescription& description) const;

    std::unique_ptr<const DeterministicAnalyzerWrapper> m_database;
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> m_whiteUrls;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> m_detectionEvents;
    oxa::objptr_t<internal::IPnxUrlAnalyzer> m_cloudAnalyzer;
    oxa::objptr_t<services::anti_phishing::heuristic::IHttpSession> m_heuristicSession;
    oxa::objptr_t<internal::IPnxStatisticsAggregator> m_statisticsAggregator;
    oxa::objptr_t<http::IHttpMissedDetect> m_missedDetect;
    oxa::objptr_t<IVerdictApprover> m_approver;
    std::uint8_t m_silentIsCritical = 0;
    oxa::string8_t m_url;
    std::optional<HttpResponseDescription> m_description;
    std::uint32_t m_mode = ProtectionModeUntilInit;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;

    mutable std::mutex m_finalLock;
    FinalState m_final;

    bool m_needConvertHtmlToUtf8 = false;
    std::shared_ptr<const helpers::ApplicationInfoProvider> m_applicationInfo;
    // Set by Initialize alone; afterwards its listener is read under its own lock.
    std::optional<internal::AutoCloudUrlAnalyzer> m_pendingCloudRequest;
};

void HttpSessionProxy::Initialize(const HttpSessionProxyParameters& parameters)
{
    m_normalizer = oxa::GetInterface<app_core::IUrlTextNormalizer>(Locator());

    m_statisticsAggregator = parameters.statisticsAggregator;
    m_url = parameters.url;
    m_database = std::make_unique<const DeterministicAnalyzerWrapper>(oxa::objptr_t<oxa::ITracer>(Tracer()),
                                                                      parameters.databaseAnalyzer, m_normalizer);
    m_whiteUrls = parameters.whiteUrls;
    m_detectionEvents = parameters.detectionEvents;
    m_heuristicSession = parameters.heuristicSession;
    m_cloudAnalyzer = parameters.cloudAnalyzer;
    m_silentIsCritical = parameters.silentIsCritical;
    m_mode = parameters.mode;
    m_approver = parameters.approver;
    m_missedDetect = parameters.missedDetect;
    m_applicationInfo = parameters.applicationInfo;

    if (parameters.description != nullptr) {
        m_description = *parameters.description;
    }
    const oxa::string8_t charset = m_description ? m_description->charset : oxa::string8_t();
    m_needConvertHtmlToUtf8 = !charset.empty() && !IsUtf8CharsetName(charset);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, InitMethod,
                       " m_needConvertHtmlToUtf8= ", m_needConvertHtmlToUtf8, ", charset= ", charset);

    anti_phishing::TemporaryWhiteUrlEntry listed;
    const oxa::result_t whiteListed = m_whiteUrls->Contains(m_url, &listed);
    if (whiteListed == oxa::result::Ok) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, InitMethod, ". White(userlist): ", m_url);
        SetFinalVerdict({{0, listed.detectSource}, {}});
        return;
    }
    oxa::Check(whiteListed == oxa::result::NotFound);

    DatabaseRecordInfo record;
    const MatchingVerdict matching = m_database->Check(m_url, record);
    if (matching == MatchingVerdict::FoundBlack) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, InitMethod, ". Black(deterministic): ", m_url);
        SetFinalVerdict({{1, DetectSource::Database}, {}});
        SendDeterministicStatistics(record);
        return;
    }
    if (matching == MatchingVerdict::FoundWhite) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, InitMethod, ". White(deterministic): ", m_url);
        SetFinalVerdict({{0, DetectSource::Database}, {}});
        return;
    }

    if (UsesCloud(m_mode)) {
        const CloudVerdict cached = FromCache(helpers::NormalizeUrl(*m_normalizer, m_url, CanonicalUrlForm));
        if (cached == CloudVerdict::Undefined) {
            m_pendingCloudRequest.reset();
            m_pendingCloudRequest.emplace(Locator(), m_url, m_cloudAnalyzer, NoWait, m_missedDetect);
        } else if (cached != CloudVerdict::Unknown) {
            SendCloudStatistics(cached);
            SetFinalVerdictByCloudWithAprove(cached);
        }
    } else if (!UsesHeuristics(m_mode)) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "HttpSessionProxy::Init: not detected due to both cloud and heuristic was disabled");
        SetFinalVerdict({NotDetected, {}});
    }
}

void HttpSessionProxy::FinalRelease() noexcept
{
    if (!m_detectionEvents) {
        return;
    }
    oxa::AtBoundary(Tracer(), [&] {
        const HttpSessionFinalVerdict verdict = Final().verdict;
        const oxa::result_t pulsed = m_detectionEvents->OnHttpSessionVerdictProvided(m_url, &verdict);
        if (oxa::Failed(pulsed)) {
            oxa::tracer::Trace(
                Tracer(), oxa::trace_level::Warning, "anti_phishing_facade::HttpSessionProxy::FinalRelease",
                ": failed to pulse OnHttpSessionVerdictProvided event, res = ", oxa::tracer::Code{pulsed});
        }
    });
}

oxa::result_t HttpSessionProxy::AppendDataWithAnswer(const ByteRange* chunk, std::uint8_t* needMoreData) noexcept
{
    return oxa::AtBoundary(Tracer(), [&]() -> oxa::result_t {
        oxa::Check(chunk != nullptr && needMoreData != nullptr);
        if (HasFinalVerdict()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::AppendData: has final vedict");
            *needMoreData = 0;
            return oxa::result::Ok;
        }

        if (UsesHeuristics(m_mode)) {
            *needMoreData = 1;
            if (!m_needConvertHtmlToUtf8 || !m_description) {
                return m_heuristicSession->AppendData(chunk);
            }
            oxa::bytes_t converted;
            ConvertToUtf8(m_description->charset.c_str(), *chunk, converted);
            const ByteRange range{converted.data(), converted.data() + converted.size()};
            return m_heuristicSession->AppendData(&range);
        }

        if (!m_pendingCloudRequest) {
            SetFinalVerdict({NotDetected, {}});
            *needMoreData = 0;
            return oxa::result::Ok;
        }
        const CloudVerdict answered = PollCloudRequest(*m_pendingCloudRequest);
        if (answered == CloudVerdict::Undefined) {
            *needMoreData = 1;
            return oxa::result::Ok;
        }
        SendCloudStatistics(answered);
        SetFinalVerdictByCloudWithAprove(answered);
        *needMoreData = 0;
        return oxa::result::Ok;
    });
}

oxa::result_t HttpSessionProxy::EndOfData() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        if (HasFinalVerdict()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::EndOfData: has final verdict.");
            return;
        }

        if (UsesHeuristics(m_mode)) {
            HeuristicCheck heuristic = CheckWithHeuristicAnalyzer();
            if (heuristic.detected) {
                SendHeuristicStatistics();
                if (!heuristic.silentVerdict) {
                    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                       "HttpSessionProxy::EndOfData. Phishing(heuristic): ", m_url);
                    SetFinalVerdict({HeuristicDetection, std::move(heuristic.target)});
                    if (m_pendingCloudRequest) {
                        m_pendingCloudRequest->DropLateDetection();
                    }
                    return;
                }
            }
        }

        if (UsesCloud(m_mode) && m_pendingCloudRequest) {
            const CloudVerdict answered = PollCloudRequest(*m_pendingCloudRequest);
            if (answered == CloudVerdict::Phishing || answered == CloudVerdict::Clean) {
                SendCloudStatistics(answered);
                SetFinalVerdictByCloudWithAprove(answered);
                return;
            }
        }

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::EndOfData (not detected)");
        SetFinalVerdict({NotDetected, {}});
    });
}

oxa::result_t HttpSessionProxy::GetVerdict(Verdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        if (const FinalState final = Final(); final.decided) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "HttpSessionProxy::GetVerdict (final): ", VerdictText{final.verdict.verdict});
            *verdict = final.verdict.verdict;
            return;
        }

        if (UsesHeuristics(m_mode)) {
            const HeuristicCheck heuristic = CheckWithHeuristicAnalyzer();
            if (heuristic.detected && !heuristic.silentVerdict) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "HttpSessionProxy::GetVerdict (Verdict(DetectSource::Heuristic))");
                *verdict = HeuristicDetection;
                return;
            }
        }

        if (UsesCloud(m_mode)) {
            const CloudVerdict cached = FromCache(m_url);
            if (cached == CloudVerdict::Phishing || cached == CloudVerdict::Clean) {
                const Verdict reported = cached == CloudVerdict::Phishing ? CloudDetection : CloudClean;
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "HttpSessionProxy::GetVerdict (Verdict(DetectSource::Cloud)) ",
                                   VerdictText{reported});
                *verdict = reported;
                return;
            }
        }

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::GetVerdict (not detected)");
        *verdict = NotDetected;
    });
}

oxa::result_t HttpSessionProxy::GetVerdictDetails(VerdictDetails* details) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(details != nullptr);
        DatabaseRecordInfo record;
        m_database->Check(m_url, record);

        HeuristicVerdictInfo heuristic;
        if (UsesHeuristics(m_mode)) {
            oxa::CheckResult(m_heuristicSession->GetVerdictDetails(&heuristic));
        }

        // Both parts are present, also when they hold only defaults.
        VerdictDetails answer;
        answer.databaseRecord.emplace(record);
        answer.heuristic.emplace(heuristic);
        *details = std::move(answer);
    });
}

HttpSessionProxy::FinalState HttpSessionProxy::Final() const
{
    const std::lock_guard lock(m_finalLock);
    return m_final;
}

bool HttpSessionProxy::HasFinalVerdict() const
{
    const std::lock_guard lock(m_finalLock);
    return m_final.decided;
}

void HttpSessionProxy::SetFinalVerdict(HttpSessionFinalVerdict verdict)
{
    if (ApproveFinalVerdict(verdict) == 0) {
        // A refused detection keeps its source and its target, so that the page's reports still
        // say who found it.
        verdict.verdict.detected = 0;
    }
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       "HttpSessionProxy: final verdict set, verdict = ", VerdictText{verdict.verdict});
    const std::lock_guard lock(m_finalLock);
    // The pipeline's calls are not ordered against each other: the first decision stands.
    if (!m_final.decided) {
        m_final = {true, std::move(verdict)};
    }
}

void HttpSessionProxy::SetFinalVerdictByCloudWithAprove(CloudVerdict verdict)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       "HttpSessionProxy::SetFinalVerdictByCloudWithAprove: pnxVerdict = ", CloudVerdictText{verdict});
    switch (verdict) {
    case CloudVerdict::Unknown:
        SetFinalVerdict({NotDetected, {}});
        return;
    case CloudVerdict::Phishing:
        SetFinalVerdict({CloudDetection, {}});
        return;
    default:
        SetFinalVerdict({CloudClean, {}});
        return;
    }
}

std::uint8_t HttpSessionProxy::ApproveFinalVerdict(const HttpSessionFinalVerdict& verdict)
{
    if (verdict.verdict.detected == 0) {
        return 1;
    }
    std::uint8_t approved = 1;
    const oxa::result_t asked = oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, ApproveMethod, " url = ", m_url, " ...");
        // Bytes that are no UTF-8 stand as U+FFFD: the user is still asked about the page.
        VerdictApprovalRequest request;
        request.url = helpers::text::ToUtf16Replacing(m_url);
        if (m_description) {
            request.referer = helpers::text::ToUtf16Replacing(m_description->referer);
            request.processId = m_description->processId;
        }
        request.source = verdict.verdict.source;
        request.attackTargetUrl = helpers::text::ToUtf16Replacing(verdict.target);
        oxa::CheckResult(m_approver->ApproveVerdict(&request, &approved));
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, ApproveMethod, " url = ", m_url, ", approved= ", approved);
    });
    // An approver that cannot answer does not save the page.
    return oxa::Failed(asked) ? 1 : approved;
}

CloudVerdict HttpSessionProxy::PollCloudRequest(internal::AutoCloudUrlAnalyzer& request)
{
    const CloudVerdict answered = request.TakeVerdict();
    if (answered != CloudVerdict::Undefined) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Got verdict from PNX: ", CloudVerdictText{answered});
    }
    return answered;
}

HeuristicCheck HttpSessionProxy::CheckWithHeuristicAnalyzer()
{
    std::uint16_t engineVerdict = 0;
    oxa::CheckResult(m_heuristicSession->GetVerdict(&engineVerdict));
    if ((engineVerdict & services::anti_phishing::heuristic::PhishingVerdictMask) == 0) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, HeuristicMethod, " detect = FALSE");
        return {};
    }

    HeuristicVerdictInfo details;
    oxa::CheckResult(m_heuristicSession->GetVerdictDetails(&details));
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, HeuristicMethod,
                       ", engine's verdict is silent = ", details.silent);

    HeuristicCheck check{true, details.silent != 0 && m_silentIsCritical == 0, std::move(details.target)};
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, HeuristicMethod, " silentIsCritical = ", m_silentIsCritical,
                       " silentVerdict = ", check.silentVerdict, " target = ", check.target);
    return check;
}

CloudVerdict HttpSessionProxy::FromCache(const oxa::string8_t& url) const
{
    CloudVerdict cached = CloudVerdict::Undefined;
    oxa::CheckResult(m_cloudAnalyzer->GetFromCache(url.c_str(), &cached));
    return cached;
}

template <class Record>
Record HttpSessionProxy::StatisticsRecord(const HttpResponseDescription& description) const
{
    Record record;
    record.url = m_url;
    record.referer = description.referer;
    record.hostIp = description.hostIp;
    m_applicationInfo->GetApplicationInfoByProcessId(description.processId, record.application);
    return record;
}

// A statistics record that cannot be made or posted is traced and let go: it never changes a
// verdict.

void HttpSessionProxy::SendDeterministicStatistics(const DatabaseRecordInfo& record)
{
    if (!m_description) {
        return;
    }
    const HttpResponseDescription& description = *m_description;
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::SendDeterministicStatistics",
                           " url = ", m_url);
        auto statistics = StatisticsRecord<webnetstat::DeterministicAntiPhishingStat>(description);
        statistics.dbStamp = record.dbStamp;
        statistics.dbRecordId = record.dbRecordId;
        statistics.client = HttpClient;
        oxa::CheckResult(m_statisticsAggregator->SendDeterministicStatistics(statistics));
    });
}

void HttpSessionProxy::SendCloudStatistics(CloudVerdict verdict)
{
    if (verdict != CloudVerdict::Phishing || !m_description) {
        return;
    }
    const HttpResponseDescription& description = *m_description;
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::SendCloudStatistics", " url = ", m_url);
        auto statistics = StatisticsRecord<webnetstat::CloudAntiPhishingStat>(description);
        statistics.client = HttpClient;
        statistics.dbStamp = m_database->DatabaseStamp();
        oxa::CheckResult(m_statisticsAggregator->SendCloudStatistics(statistics));
    });
}

void HttpSessionProxy::SendHeuristicStatistics()
{
    if (!m_description) {
        return;
    }
    const HttpResponseDescription& description = *m_description;
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "HttpSessionProxy::SendHeuristicStatistics");
        HeuristicVerdictInfo details;
        oxa::CheckResult(m_heuristicSession->GetVerdictDetails(&details));
        auto statistics = StatisticsRecord<webnetstat::HttpHeuristicAntiPhishingStat>(description);
        statistics.dbStamp = details.dbStamp;
        statistics.target = details.target;
        statistics.weight = details.weight;
        statistics.silent = details.silent != 0;
        statistics.confidence = details.confidence;
        oxa::CheckResult(m_statisticsAggregator->SendHttpHeuristicStatistics(statistics));
    });
}

} // namespace

oxa::objptr_t<IHttpSession> CreateHttpSessionProxy(const HttpSessionProxyParameters& parameters)
{
    return oxa::MakeLocatorObject<IHttpSession, HttpSessionProxy>(parameters.locator, parameters);
}

} // namespace wz::anti_phishing_facade
