// The component behind class 0x4C34EAF3 (wz/anti_phishing/detection_events.h): counts every
// anti-phishing verdict (URLs, sender domains and messages) and how many were phishing, and keeps
// both numbers across restarts in the host's persistent storage under
// "wz_anti_phishing_statistics". It reads them once, when it is created, and writes them once,
// when it goes, and only when they changed. A stored blob that cannot be read fails the creation
// rather than start the counters over.
//
// The events dispatcher has it subscribe itself to the detection events through the events
// control. Verdicts and reads come from any thread at once.
#pragma once

#include "facade_desktop/anti_phishing/statistics_aggregator/statistics_descriptor.h"
#include "internal/helpers/persisted_statistics/persisted_statistics.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing_facade/verdict.h"

namespace wz::anti_phishing {

class AntiPhishingStatisticsAggregator : public IAntiPhishingDetectionEvents,
                                         public IAntiPhishingDetectionEventsControl,
                                         public IStatisticsProvider,
                                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                         oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<IAntiPhishingDetectionEvents, IAntiPhishingDetectionEventsControl, IStatisticsProvider>;

    explicit AntiPhishingStatisticsAggregator(oxa::IServiceLocator* locator);

    // Takes the persistent storage and the serializer and loads the counters; a missing service or
    // a blob that cannot be read fails the creation with its code.
    oxa::result_t FinalConstruct() noexcept;

    // Each counts one verdict, and a detection when phishing was found; the URL is not looked at.
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& url,
                                            const anti_phishing_facade::Verdict* verdict) noexcept override;
    oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                               const HttpSessionFinalVerdict* verdict) noexcept override;
    // Adds what the message counted; its verdict is not looked at.
    oxa::result_t OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* verdict,
                                               const Statistics* statistics) noexcept override;

    // Subscribes (unsubscribes) this component's events to `subscription`.
    oxa::result_t Subscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept override;
    oxa::result_t Unsubscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept override;

    oxa::result_t GetStatistics(Statistics* statistics) noexcept override;

private:
    helpers::PersistedStatistics<Statistics> m_statistics;
};

} // namespace wz::anti_phishing
