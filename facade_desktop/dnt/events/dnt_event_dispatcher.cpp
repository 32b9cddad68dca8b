/*
 * Converts the verdict once and shows that one event to all the current subscribers through the
 * inherited subscription list. The conversion has to come first: a verdict it refuses throws
 * before anyone is notified, and AtBoundary turns the throw into the returned code.
 */
#include "facade_desktop/dnt/events/dnt_event_dispatcher.h"

#include "facade_desktop/dnt/events/event_conversion.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::dnt {

DntEventDispatcher::DntEventDispatcher(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t DntEventDispatcher::SendEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                                            const oxa::string16_t& requestUrl) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::dnt::DntEventDispatcher::SendEvent");
        const TrackingBlockEvent event = MakeTrackingBlockEvent(verdict, pageUrl, requestUrl);
        oxa::NotifySubscribers(GetSubscribers(), &ITrackingBlockEvents::OnTrackingBlockEvent, event);
    });
}

} // namespace wz::dnt
