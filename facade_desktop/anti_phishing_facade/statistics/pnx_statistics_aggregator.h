// Where the anti-phishing analyzers and sessions post the statistics records of their detections:
// one slot per record type. The real aggregator hands each record to the statistics client of the
// locator (webnetstat::IWebNetStat), the null one drops it; the facades choose per analyzer or
// session (pnx_statistics_aggregator_provider.h). Both keep nothing that changes after
// construction, so any thread may post at once.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"

namespace wz::anti_phishing_facade::internal {

struct IPnxStatisticsAggregator : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x38C7BE0E;

    // Each answers the statistics client's code for the post; the caller keeps its record.
    virtual oxa::result_t SendCloudStatistics(const webnetstat::CloudAntiPhishingStat& record) noexcept = 0;
    virtual oxa::result_t
    SendMailHeuristicStatistics(const webnetstat::MailHeuristicAntiPhishingStat& record) noexcept = 0;
    virtual oxa::result_t
    SendHttpHeuristicStatistics(const webnetstat::HttpHeuristicAntiPhishingStat& record) noexcept = 0;
    virtual oxa::result_t
    SendDeterministicStatistics(const webnetstat::DeterministicAntiPhishingStat& record) noexcept = 0;
};

// Drops every record and answers 0.
class PnxStatisticsAggregatorDummy : public IPnxStatisticsAggregator,
                                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPnxStatisticsAggregator>;

    explicit PnxStatisticsAggregatorDummy(oxa::IServiceLocator* locator);

    oxa::result_t SendCloudStatistics(const webnetstat::CloudAntiPhishingStat& record) noexcept override;
    oxa::result_t
    SendMailHeuristicStatistics(const webnetstat::MailHeuristicAntiPhishingStat& record) noexcept override;
    oxa::result_t
    SendHttpHeuristicStatistics(const webnetstat::HttpHeuristicAntiPhishingStat& record) noexcept override;
    oxa::result_t
    SendDeterministicStatistics(const webnetstat::DeterministicAntiPhishingStat& record) noexcept override;
};

} // namespace wz::anti_phishing_facade::internal

namespace wz::anti_phishing_facade {

// Posts each record, copied with the aggregator's allocator, with no notify object. A failing post
// answers its code untraced; an exception on the way (no memory for the copy) is traced at level
// 300 and answered as its code.
class PnxStatisticsAggregator : public internal::IPnxStatisticsAggregator,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<internal::IPnxStatisticsAggregator>;

    // A locator without the statistics client throws oxa::GetInterfaceException.
    explicit PnxStatisticsAggregator(oxa::IServiceLocator* locator);

    oxa::result_t SendCloudStatistics(const webnetstat::CloudAntiPhishingStat& record) noexcept override;
    oxa::result_t
    SendMailHeuristicStatistics(const webnetstat::MailHeuristicAntiPhishingStat& record) noexcept override;
    oxa::result_t
    SendHttpHeuristicStatistics(const webnetstat::HttpHeuristicAntiPhishingStat& record) noexcept override;
    oxa::result_t
    SendDeterministicStatistics(const webnetstat::DeterministicAntiPhishingStat& record) noexcept override;

private:
    template <class Record>
    oxa::result_t Post(const Record& record) noexcept;

    const oxa::objptr_t<webnetstat::IWebNetStat> m_statistics;
};

} // namespace wz::anti_phishing_facade
