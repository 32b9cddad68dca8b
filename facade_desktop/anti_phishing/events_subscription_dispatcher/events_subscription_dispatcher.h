// The component behind class 0x9CE924A1 (wz/anti_phishing/detection_events.h): where the
// anti-phishing analyzers and sessions announce every verdict, and from where each subscriber
// hears it. At its creation it has the statistics counters that the locator publishes subscribe
// themselves, so that every verdict is counted; without counters it goes on with the host's
// subscribers alone.
//
// Each event goes to the subscribers of that moment, in subscription order, on the publishing
// thread; one that subscribes or unsubscribes meanwhile takes part from the next event on.
// Publishers call from many threads at once; no lock is held while subscribers run.
#pragma once

#include "internal/helpers/events/scoped_detection_events_controller.h"
#include "internal/oxa/events/event_dispatcher.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <optional>

namespace wz::anti_phishing {

class DetectionEventsSubscriptionDispatcher
    : public oxa::EventDispatcher<IAntiPhishingDetectionEventsSubscription, IAntiPhishingDetectionEvents>,
      public IAntiPhishingDetectionEvents,
      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAntiPhishingDetectionEventsSubscription, IAntiPhishingDetectionEvents>;

    explicit DetectionEventsSubscriptionDispatcher(oxa::IServiceLocator* locator);

    // Subscribes the statistics counters when the locator has them; counters without the events
    // control fail the creation.
    oxa::result_t FinalConstruct() noexcept;
    // Unsubscribes the counters while the dispatcher is still whole.
    void FinalRelease() noexcept;

    // Each relays to every subscriber of this moment; the subscribers' results are not looked at,
    // and the answer is 0.
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& url,
                                            const anti_phishing_facade::Verdict* verdict) noexcept override;
    oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                               const HttpSessionFinalVerdict* verdict) noexcept override;
    oxa::result_t OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* verdict,
                                               const Statistics* statistics) noexcept override;

private:
    using StatisticsSubscription = helpers::ScopedDetectionEventsController<IAntiPhishingDetectionEventsControl,
                                                                            IAntiPhishingDetectionEventsSubscription>;

    // None when the locator has no statistics counters.
    std::optional<StatisticsSubscription> m_statisticsSubscription;
};

} // namespace wz::anti_phishing
