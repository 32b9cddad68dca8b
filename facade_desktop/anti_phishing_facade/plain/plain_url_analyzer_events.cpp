/*
 * Turns an approved detection into a statistics record and hands it to the aggregator; a second
 * implementation does nothing, so the analyzer can call its events without asking whether the
 * client is known. Each reporting method filters by verdict, copies its template, fills in the
 * details of the detection and the description of the client's process, and then sends. A failure
 * before the sending throws, so no half-filled record goes out.
 */
#include "facade_desktop/anti_phishing_facade/plain/plain_url_analyzer_events.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::anti_phishing_facade::internal {
namespace {

// Compared as a whole, flag and source: {0, Cloud} and {1, Database} are both no cloud detection.
constexpr Verdict CloudDetection{1, DetectSource::Cloud};
constexpr Verdict DatabaseDetection{1, DetectSource::Database};

// Lets the null check run inside the initializer list, before the tracer is fetched; a check in
// the constructor's body would come too late.
oxa::IServiceLocator* Checked(oxa::IServiceLocator* locator)
{
    oxa::Check(locator != nullptr);
    return locator;
}

} // namespace

// Unlike the real events it checks nothing, so an empty URL passes here.
void PlainUrlAnalyzerEventsDummy::VerdictProvidedFromCloud(const oxa::string8_t& /*url*/,
                                                           const oxa::string8_t& /*referer*/,
                                                           const Verdict& /*verdict*/, std::uint64_t /*dbStamp*/)
{}

void PlainUrlAnalyzerEventsDummy::VerdictProvidedFromDatabase(const oxa::string8_t& /*url*/,
                                                              const oxa::string8_t& /*referer*/,
                                                              const Verdict& /*verdict*/,
                                                              const DatabaseRecordInfo& /*record*/)
{}

PlainUrlAnalyzerEvents::PlainUrlAnalyzerEvents(oxa::IServiceLocator* locator,
                                               oxa::objptr_t<IPnxStatisticsAggregator> aggregator,
                                               std::uint32_t processId, webnetstat::CloudAntiPhishingStat cloudTemplate,
                                               webnetstat::DeterministicAntiPhishingStat databaseTemplate,
                                               std::shared_ptr<const helpers::ApplicationInfoProvider> applicationInfo)
    : m_tracer(oxa::GetTracer(Checked(locator))),
      m_aggregator(std::move(aggregator)),
      m_processId(processId),
      m_cloudTemplate(std::move(cloudTemplate)),
      m_databaseTemplate(std::move(databaseTemplate)),
      m_applicationInfo(std::move(applicationInfo))
{
    // Tests the members, since the parameters have already been moved from.
    oxa::Check(static_cast<bool>(m_aggregator));
    oxa::Check(m_applicationInfo != nullptr);
}

void PlainUrlAnalyzerEvents::VerdictProvidedFromCloud(const oxa::string8_t& url, const oxa::string8_t& referer,
                                                      const Verdict& verdict, std::uint64_t dbStamp)
{
    // Comes before the filter, so an empty URL fails even with a verdict that would be ignored.
    oxa::Check(!url.empty());
    if (verdict != CloudDetection) {
        return;
    }
    webnetstat::CloudAntiPhishingStat record = m_cloudTemplate;
    record.url = url;
    record.referer = referer;
    record.dbStamp = dbStamp;
    // Looked up by process id at each event, not at construction.
    m_applicationInfo->GetApplicationInfoByProcessId(m_processId, record.application);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info,
                       "anti_phishing_facade::internal::PlainUrlAnalyzerEvents::VerdictProvidedFromCloud",
                       ": url = ", url);
    // A refused record throws; the analyzer catches it in ReportStatistics.
    oxa::CheckResult(m_aggregator->SendCloudStatistics(record));
}

void PlainUrlAnalyzerEvents::VerdictProvidedFromDatabase(const oxa::string8_t& url, const oxa::string8_t& referer,
                                                         const Verdict& verdict, const DatabaseRecordInfo& record)
{
    oxa::Check(!url.empty());
    if (verdict != DatabaseDetection) {
        return;
    }
    webnetstat::DeterministicAntiPhishingStat statistics = m_databaseTemplate;
    statistics.url = url;
    statistics.referer = referer;
    // Stamp and record id come from the match itself, while the cloud method is handed the stamp
    // by its caller.
    statistics.dbStamp = record.dbStamp;
    statistics.dbRecordId = record.dbRecordId;
    m_applicationInfo->GetApplicationInfoByProcessId(m_processId, statistics.application);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info,
                       "anti_phishing_facade::internal::PlainUrlAnalyzerEvents::VerdictProvidedFromDatabase",
                       ": url = ", url);
    oxa::CheckResult(m_aggregator->SendDeterministicStatistics(statistics));
}

} // namespace wz::anti_phishing_facade::internal
