/*
 * Relays verdict events from their publishers to the subscribers kept by the base dispatcher, and
 * ties the statistics counters into that same list. Creation hands the counters this object's own
 * subscription interface, so they hear events by the same path as the host's subscribers; release
 * undoes that. In between, each handler passes its arguments on and reports success.
 */
#include "facade_desktop/anti_phishing/events_subscription_dispatcher/events_subscription_dispatcher.h"

#include "internal/helpers/events/statistics_subscription.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::anti_phishing {

DetectionEventsSubscriptionDispatcher::DetectionEventsSubscriptionDispatcher(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator)
{}

oxa::result_t DetectionEventsSubscriptionDispatcher::FinalConstruct() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // An exception from the helper leaves through the boundary as a failure code and so fails
        // the creation. An empty optional only leads to the warning below, with `found` as the
        // reason in the trace.
        const oxa::result_t found = helpers::SubscribeStatistics<IStatisticsProvider>(
            Locator(), static_cast<IAntiPhishingDetectionEventsSubscription*>(this), m_statisticsSubscription);
        if (!m_statisticsSubscription) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning,
                               "wz::anti_phishing::IStatisticsProvider is unavailable ", oxa::tracer::Code{found});
        }
    });
}

// Without counters the optional is empty and the reset does nothing, so no check is needed.
void DetectionEventsSubscriptionDispatcher::FinalRelease() noexcept
{
    // The counters answer the unsubscription with a call to this object, which must still be
    // whole then.
    m_statisticsSubscription.reset();
}

oxa::result_t
DetectionEventsSubscriptionDispatcher::OnPlainUrlVerdictProvided(const oxa::string8_t& url,
                                                                 const anti_phishing_facade::Verdict* verdict) noexcept
{
    oxa::NotifySubscribers(GetSubscribers(), &IAntiPhishingDetectionEvents::OnPlainUrlVerdictProvided, url, verdict);
    // The answer is fixed, so a publisher gets the same code whether nobody is subscribed or ten
    // subscribers ran.
    return oxa::result::Ok;
}

oxa::result_t
DetectionEventsSubscriptionDispatcher::OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                                                    const HttpSessionFinalVerdict* verdict) noexcept
{
    oxa::NotifySubscribers(GetSubscribers(), &IAntiPhishingDetectionEvents::OnHttpSessionVerdictProvided, url, verdict);
    return oxa::result::Ok;
}

oxa::result_t
DetectionEventsSubscriptionDispatcher::OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* verdict,
                                                                    const Statistics* statistics) noexcept
{
    oxa::NotifySubscribers(GetSubscribers(), &IAntiPhishingDetectionEvents::OnMailSessionVerdictProvided, verdict,
                           statistics);
    return oxa::result::Ok;
}

} // namespace wz::anti_phishing
