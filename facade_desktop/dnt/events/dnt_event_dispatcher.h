// The component behind class 0x9DECAC99 (wz/dnt/events.h), which the host publishes as the Do Not
// Track event dispatcher: the task's filters hand it every verdict that involved a tracking
// service, and it delivers the tracking-block event to the subscribers of that moment, in
// subscription order, on the calling thread. No lock is held while subscribers run, so one may
// subscribe or unsubscribe from inside its handler; one that goes during a delivery may still get
// it. Any thread; several verdicts may arrive at once.
#pragma once

#include "internal/oxa/events/event_dispatcher.h"
#include "internal/oxa/object_base.h"
#include "wz/dnt/events.h"

namespace wz::dnt {

class DntEventDispatcher : public IDntEventDispatcher,
                           public oxa::EventDispatcher<ITrackingBlockEventsSubscription, ITrackingBlockEvents>,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntEventDispatcher, ITrackingBlockEventsSubscription>;

    explicit DntEventDispatcher(oxa::IServiceLocator* locator);

    // A verdict without a tracking service, or with values the engine does not define, fails with
    // 0x80000072 and reaches nobody. The subscribers' answers are not looked at.
    oxa::result_t SendEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                            const oxa::string16_t& requestUrl) noexcept override;
};

} // namespace wz::dnt
