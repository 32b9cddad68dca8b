#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator_provider.h"

#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <stdexcept>

namespace wz::anti_phishing_facade::internal {

namespace {

oxa::objptr_t<IPnxStatisticsAggregator> CreateDummy(oxa::IServiceLocator* locator)
{
    if (locator == nullptr) {
        throw std::invalid_argument("PnxStatisticsAggregatorDummy::Create. sl is null");
    }
    oxa::Object<PnxStatisticsAggregatorDummy, oxa::LocatorObjectFactory>* created = nullptr;
    if (oxa::Failed(oxa::CreateLocatorObject<PnxStatisticsAggregatorDummy>(locator, &created))) {
        throw std::runtime_error("PnxStatisticsAggregatorDummy::CreateInstance. fail");
    }
    return oxa::objptr_t<IPnxStatisticsAggregator>::Adopt(created);
}

// On the module's heap rather than the host's allocator, so that the construction's own exception
// (a missing statistics client) reaches the facade as it is.
oxa::objptr_t<IPnxStatisticsAggregator> CreateReal(oxa::IServiceLocator* locator)
{
    return oxa::objptr_t<IPnxStatisticsAggregator>::Adopt(
        new oxa::Object<PnxStatisticsAggregator, oxa::SimpleObjectFactory>(locator));
}

} // namespace

PnxStatisticsAggregatorProvider::PnxStatisticsAggregatorProvider(oxa::IServiceLocator* locator)
    : m_dummy(CreateDummy(locator)), m_real(CreateReal(locator))
{}

oxa::objptr_t<IPnxStatisticsAggregator> PnxStatisticsAggregatorProvider::Select(std::uint32_t sendStatistics) const
{
    return sendStatistics == SendStatisticsOn ? m_real : m_dummy;
}

} // namespace wz::anti_phishing_facade::internal
