// The dispatcher that the Do Not Track task hands its filters: it fans each verdict out to the
// host's tracking-block or not-tracking sink and forwards tracking verdicts to the published
// dispatcher. Made at every registration of the filters and held by them; no mutable state, any
// pipeline thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/dnt/events.h"

namespace wz::dnt {

// `notTrackingSink` is the host's or a sink that does nothing. No memory throws.
oxa::objptr_t<IDntEventDispatcher>
CreateCompositeEventDispatcher(oxa::IServiceLocator* locator, oxa::objptr_t<ITrackingBlockEventSink> trackingBlockSink,
                               oxa::objptr_t<INotTrackingEventSink> notTrackingSink,
                               oxa::objptr_t<IDntEventDispatcher> next);

// A not-tracking sink that takes every event and does nothing, for a host without one.
oxa::objptr_t<INotTrackingEventSink> CreateDummyNotTrackingEventSink(oxa::IServiceLocator* locator);

} // namespace wz::dnt
