#include "facade_desktop/anti_phishing/statistics_aggregator/anti_phishing_statistics_aggregator.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::anti_phishing {

namespace {

constexpr helpers::PersistedStatisticsNames StatisticsNames{"wz_anti_phishing_statistics",
                                                            "wz::anti_phishing::AntiPhishingStatisticsAggregator",
                                                            helpers::LoadFailureCode::Hexadecimal};

} // namespace

AntiPhishingStatisticsAggregator::AntiPhishingStatisticsAggregator(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_statistics(Tracer(), StatisticsNames)
{}

oxa::result_t AntiPhishingStatisticsAggregator::FinalConstruct() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        m_statistics.Open(Locator());
        m_statistics.LoadPersistentData();
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::OnPlainUrlVerdictProvided(const oxa::string8_t& /*url*/,
                                                            const anti_phishing_facade::Verdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        m_statistics.CountVerdict(verdict->detected != 0);
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::OnHttpSessionVerdictProvided(const oxa::string8_t& /*url*/,
                                                               const HttpSessionFinalVerdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        m_statistics.CountVerdict(verdict->verdict.detected != 0);
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* /*verdict*/,
                                                               const Statistics* statistics) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(statistics != nullptr);
        m_statistics.Add(*statistics);
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::Subscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(subscription != nullptr);
        oxa::CheckResult(subscription->Subscribe(this));
    });
}

oxa::result_t
AntiPhishingStatisticsAggregator::Unsubscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(subscription != nullptr);
        oxa::CheckResult(subscription->Unsubscribe(this));
    });
}

oxa::result_t AntiPhishingStatisticsAggregator::GetStatistics(Statistics* statistics) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(statistics != nullptr);
        *statistics = m_statistics.Read();
    });
}

} // namespace wz::anti_phishing
