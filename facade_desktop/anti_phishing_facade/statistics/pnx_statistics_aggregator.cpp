#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/serialization/send.h"
#include "services/webnetstat/records/record_descriptors.h"

namespace wz::anti_phishing_facade {

namespace internal {

PnxStatisticsAggregatorDummy::PnxStatisticsAggregatorDummy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t
PnxStatisticsAggregatorDummy::SendCloudStatistics(const webnetstat::CloudAntiPhishingStat& /*record*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t PnxStatisticsAggregatorDummy::SendMailHeuristicStatistics(
    const webnetstat::MailHeuristicAntiPhishingStat& /*record*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t PnxStatisticsAggregatorDummy::SendHttpHeuristicStatistics(
    const webnetstat::HttpHeuristicAntiPhishingStat& /*record*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t PnxStatisticsAggregatorDummy::SendDeterministicStatistics(
    const webnetstat::DeterministicAntiPhishingStat& /*record*/) noexcept
{
    return oxa::result::Ok;
}

} // namespace internal

PnxStatisticsAggregator::PnxStatisticsAggregator(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_statistics(oxa::GetInterface<webnetstat::IWebNetStat>(locator))
{}

oxa::result_t PnxStatisticsAggregator::SendCloudStatistics(const webnetstat::CloudAntiPhishingStat& record) noexcept
{
    return Post(record);
}

oxa::result_t
PnxStatisticsAggregator::SendMailHeuristicStatistics(const webnetstat::MailHeuristicAntiPhishingStat& record) noexcept
{
    return Post(record);
}

oxa::result_t
PnxStatisticsAggregator::SendHttpHeuristicStatistics(const webnetstat::HttpHeuristicAntiPhishingStat& record) noexcept
{
    return Post(record);
}

oxa::result_t
PnxStatisticsAggregator::SendDeterministicStatistics(const webnetstat::DeterministicAntiPhishingStat& record) noexcept
{
    return Post(record);
}

template <class Record>
oxa::result_t PnxStatisticsAggregator::Post(const Record& record) noexcept
{
    return oxa::AtBoundary(Tracer(),
                           [&] { return oxa::Send(record, AllocatorService(), nullptr, m_statistics.Get()); });
}

} // namespace wz::anti_phishing_facade
