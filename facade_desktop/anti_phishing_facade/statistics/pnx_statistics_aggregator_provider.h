// The pair of statistics aggregators that an anti-phishing facade holds for its whole life: the
// real one, which posts to the statistics client, and the null one, which drops. Each analyzer or
// session gets the one its `sendStatistics` setting names. Both are built with the provider and
// never change; any thread may select at once.
#pragma once

#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <cstdint>

namespace wz::anti_phishing_facade::internal {

class PnxStatisticsAggregatorProvider
{
public:
    // A null locator throws std::invalid_argument, a null aggregator that cannot be created
    // std::runtime_error, and a locator without the statistics client oxa::GetInterfaceException.
    explicit PnxStatisticsAggregatorProvider(oxa::IServiceLocator* locator);

    // A new reference to the real aggregator for a `sendStatistics` of 1 (SendStatisticsOn), to
    // the null one for any other value.
    oxa::objptr_t<IPnxStatisticsAggregator> Select(std::uint32_t sendStatistics) const;

private:
    oxa::objptr_t<IPnxStatisticsAggregator> m_dummy;
    oxa::objptr_t<IPnxStatisticsAggregator> m_real;
};

} // namespace wz::anti_phishing_facade::internal
