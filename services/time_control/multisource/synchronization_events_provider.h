// The subscribers of the time-synchronized event, shared by the time-control object and every cache
// it builds. Sinks are called outside the lock, on a copy of the list, so a sink may subscribe or
// unsubscribe from inside its call. Any thread.
#pragma once

#include "oxa/objptr.h"
#include "wz/time_control/time_control.h"

#include <mutex>
#include <vector>

namespace wz::services::time_control_internal {

class SynchronizationEventsProvider
{
public:
    // Calls OnTimeSynchronized on each sink subscribed at the call, in subscription order.
    void FireTimeSynchronized();
    // A sink subscribed already throws ResultCodeException 0x80000046.
    void Subscribe(wz::time_control::ITimeSynchronizationEvents* sink);
    // A sink that is not subscribed throws ResultCodeException 0x80000046.
    void Unsubscribe(wz::time_control::ITimeSynchronizationEvents* sink);

private:
    std::recursive_mutex m_mutex;
    std::vector<oxa::objptr_t<wz::time_control::ITimeSynchronizationEvents>> m_sinks;
};

} // namespace wz::services::time_control_internal
