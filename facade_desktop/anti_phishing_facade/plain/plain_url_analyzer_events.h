// The statistics events of a plain URL analyzer: what it tells, after an approved detection of
// the database or the cloud, so that the detection becomes a statistics record. The plain facade
// makes the events of an analyzer for the client it serves: the null events for a client it knows
// nothing of, else a PlainUrlAnalyzerEvents that fills its record templates with the URL, the
// referer, the database data and the client's application, and hands them to the statistics
// aggregator (the real one, or the null one that drops them). The events are held by shared
// ownership by the analyzer; they keep nothing that changes after construction (every event works
// on a copy of its template), so several threads may call them at once. A failure to build or hand
// over a record is thrown; the analyzer traces it and keeps its verdict.
#pragma once

#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "webnetstat/statistics_records.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing_facade::internal {

// The `client` of the statistics records: which kind of program the analyzer serves.
enum class StatisticsClient : std::uint8_t
{
    Mail = 1,
    Http = 2,
    InstantMessaging = 3,
};

class IPlainUrlAnalyzerEvents
{
public:
    virtual ~IPlainUrlAnalyzerEvents() = default;

    // `dbStamp` names the database release in use when the cloud decided.
    virtual void VerdictProvidedFromCloud(const oxa::string8_t& url, const oxa::string8_t& referer,
                                          const Verdict& verdict, std::uint64_t dbStamp) = 0;
    virtual void VerdictProvidedFromDatabase(const oxa::string8_t& url, const oxa::string8_t& referer,
                                             const Verdict& verdict, const DatabaseRecordInfo& record) = 0;

protected:
    IPlainUrlAnalyzerEvents() = default;
    IPlainUrlAnalyzerEvents(const IPlainUrlAnalyzerEvents&) = default;
    IPlainUrlAnalyzerEvents& operator=(const IPlainUrlAnalyzerEvents&) = default;
};

// The events of a client without information: nothing is reported.
class PlainUrlAnalyzerEventsDummy final : public IPlainUrlAnalyzerEvents
{
public:
    void VerdictProvidedFromCloud(const oxa::string8_t& url, const oxa::string8_t& referer, const Verdict& verdict,
                                  std::uint64_t dbStamp) override;
    void VerdictProvidedFromDatabase(const oxa::string8_t& url, const oxa::string8_t& referer, const Verdict& verdict,
                                     const DatabaseRecordInfo& record) override;
};

// Reports each detection of its own source, {1, Cloud} or {1, Database}, and ignores every other
// verdict. An empty URL fails a precondition; an application that cannot be described and a
// refused record are thrown.
class PlainUrlAnalyzerEvents final : public IPlainUrlAnalyzerEvents
{
public:
    // Takes the tracer of `locator`. A null aggregator or provider fails a precondition.
    PlainUrlAnalyzerEvents(oxa::IServiceLocator* locator, oxa::objptr_t<IPnxStatisticsAggregator> aggregator,
                           std::uint32_t processId, webnetstat::CloudAntiPhishingStat cloudTemplate,
                           webnetstat::DeterministicAntiPhishingStat databaseTemplate,
                           std::shared_ptr<const helpers::ApplicationInfoProvider> applicationInfo);

    void VerdictProvidedFromCloud(const oxa::string8_t& url, const oxa::string8_t& referer, const Verdict& verdict,
                                  std::uint64_t dbStamp) override;
    void VerdictProvidedFromDatabase(const oxa::string8_t& url, const oxa::string8_t& referer, const Verdict& verdict,
                                     const DatabaseRecordInfo& record) override;

private:
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    const oxa::objptr_t<IPnxStatisticsAggregator> m_aggregator;
    const std::uint32_t m_processId;
    const webnetstat::CloudAntiPhishingStat m_cloudTemplate;
    const webnetstat::DeterministicAntiPhishingStat m_databaseTemplate;
    const std::shared_ptr<const helpers::ApplicationInfoProvider> m_applicationInfo;
};

} // namespace wz::anti_phishing_facade::internal
