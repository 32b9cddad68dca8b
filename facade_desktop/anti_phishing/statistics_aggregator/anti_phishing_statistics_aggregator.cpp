#include "facade_desktop/anti_phishing/statistics_aggregator/anti_phishing_statistics_aggregator.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::anti_phishing {

AntiPhishingStatisticsAggregator::AntiPhishingStatisticsAggregator(oxa::IServiceLocator* locator)
    : StatisticsAggregator(locator)
{}

oxa::result_t
AntiPhishingStatisticsAggregator::OnPlainUrlVerdictProvided(const oxa::string8_t& /*url*/,
                                                            const anti_phishing_facade::Verdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        Counters().CountVerdict(verdict->detected != 0);
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::OnHttpSessionVerdictProvided(const oxa::string8_t& /*url*/,
                                                               const HttpSessionFinalVerdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        Counters().CountVerdict(verdict->verdict.detected != 0);
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* /*verdict*/,
                                                               const Statistics* statistics) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(statistics != nullptr);
        Counters().Add(*statistics);
    });
}

} // namespace wz::anti_phishing
