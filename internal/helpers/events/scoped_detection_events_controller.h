// Keeps a statistics component subscribed to a facade's detection events for as long as it lives.
// IControl is the component's events control: slot 3 `Subscribe(ISubscription*)` subscribes the
// component's own events interface to the given subscription, slot 4 `Unsubscribe` undoes it.
//
// The controller owns a reference to the control alone. The subscription is the owner's own
// interface (the facade keeps its controllers), so holding a reference to it would keep the owner
// alive by itself; the owner destroys its controllers before it goes. Not locked: one owner.
#pragma once

#include "internal/oxa/exception.h"
#include "oxa/objptr.h"

namespace wz::helpers {

template <class IControl, class ISubscription>
class ScopedDetectionEventsController
{
public:
    // A null control throws CheckFailedException; a failing subscription throws
    // CheckResultFailedException with the control's code.
    ScopedDetectionEventsController(IControl* control, ISubscription* subscription)
        : m_control(control), m_subscription(subscription)
    {
        oxa::Check(static_cast<bool>(m_control));
        oxa::CheckResult(m_control->Subscribe(m_subscription));
    }
    ScopedDetectionEventsController(const ScopedDetectionEventsController&) = delete;
    ScopedDetectionEventsController& operator=(const ScopedDetectionEventsController&) = delete;

    // Unsubscribes; the result is of no use to anyone by now.
    ~ScopedDetectionEventsController()
    {
        static_cast<void>(m_control->Unsubscribe(m_subscription));
    }

private:
    const oxa::objptr_t<IControl> m_control;
    ISubscription* const m_subscription;
};

} // namespace wz::helpers
