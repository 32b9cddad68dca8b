// The component behind class 0x4C34EAF3 (wz/anti_phishing/detection_events.h): counts every
// anti-phishing verdict (URLs, sender domains and messages) and how many were phishing, and keeps
// both numbers across restarts in the host's persistent storage under
// "wz_anti_phishing_statistics" (internal/helpers/persisted_statistics/statistics_aggregator.h).
// A stored blob that cannot be read fails the creation rather than start the counters over.
//
// The events dispatcher has it subscribe itself to the detection events through the events
// control. Verdicts and reads come from any thread at once.
#pragma once

#include "facade_desktop/anti_phishing/statistics_aggregator/statistics_descriptor.h"
#include "internal/helpers/persisted_statistics/persisted_statistics.h"
#include "internal/helpers/persisted_statistics/statistics_aggregator.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing_facade/verdict.h"

namespace wz::anti_phishing {

struct AntiPhishingStatisticsTraits
{
    using IDetectionEvents = IAntiPhishingDetectionEvents;
    using IDetectionEventsControl = IAntiPhishingDetectionEventsControl;
    using ISubscription = IAntiPhishingDetectionEventsSubscription;
    using IStatisticsProvider = anti_phishing::IStatisticsProvider;
    using Record = Statistics;

    static constexpr helpers::PersistedStatisticsNames Names{"wz_anti_phishing_statistics",
                                                             "wz::anti_phishing::AntiPhishingStatisticsAggregator",
                                                             helpers::LoadFailureCode::Hexadecimal};
    static constexpr helpers::UnreadableBlob OnUnreadableBlob = helpers::UnreadableBlob::FailCreation;
};

class AntiPhishingStatisticsAggregator : public helpers::StatisticsAggregator<AntiPhishingStatisticsTraits>
{
public:
    explicit AntiPhishingStatisticsAggregator(oxa::IServiceLocator* locator);

    // Each counts one verdict, and a detection when phishing was found; the URL is not looked at.
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& url,
                                            const anti_phishing_facade::Verdict* verdict) noexcept override;
    oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                               const HttpSessionFinalVerdict* verdict) noexcept override;
    // Adds what the message counted; its verdict is not looked at.
    oxa::result_t OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* verdict,
                                               const Statistics* statistics) noexcept override;
};

} // namespace wz::anti_phishing
