// How a publisher of detection events has the statistics component of its feature subscribe
// itself, when the locator publishes one: the component is found under IProvider, asked for its
// events control IControl, and kept subscribed to the publisher's ISubscription by a
// ScopedDetectionEventsController for as long as the publisher keeps it. The publisher's own
// thread, while no one else can reach it (its creation).
#pragma once

#include "internal/helpers/events/scoped_detection_events_controller.h"
#include "internal/oxa/exception.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <optional>
#include <source_location>

namespace wz::helpers {

// Subscribes the IProvider of `locator` to `subscription` through `controller`, which undoes a
// subscription it held before. Answers the locator's code for IProvider: a failure (or a success
// without a service) leaves `controller` empty and is for the caller to trace. A provider without
// the events control throws oxa::CheckResultFailedException with the query's code, and a
// subscription that fails throws its code (ScopedDetectionEventsController); `controller` is
// then empty too.
template <class IProvider, class IControl, class ISubscription>
oxa::result_t SubscribeStatistics(oxa::IServiceLocator* locator, ISubscription* subscription,
                                  std::optional<ScopedDetectionEventsController<IControl, ISubscription>>& controller,
                                  std::source_location where = std::source_location::current())
{
    oxa::objptr_t<IProvider> provider;
    const oxa::result_t found = locator->GetService(IProvider::Iid, 0, provider.ReceiveObject());
    if (oxa::Failed(found)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        provider.Detach();
    }
    controller.reset();
    if (!provider) {
        return found;
    }
    oxa::objptr_t<IControl> control;
    const oxa::result_t queried = provider->QueryInterface(IControl::Iid, control.ReceiveObject());
    if (oxa::Failed(queried)) {
        control.Detach();
        throw oxa::CheckResultFailedException(queried, {}, where);
    }
    controller.emplace(control.Get(), subscription);
    return found;
}

} // namespace wz::helpers
