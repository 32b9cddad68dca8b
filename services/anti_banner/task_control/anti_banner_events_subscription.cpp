/*
 * Passes each reported block event to the subscribers that the dispatcher base holds, inside a
 * boundary that keeps exceptions from leaving the noexcept method.
 */
#include "services/anti_banner/task_control/anti_banner_events_subscription.h"

#include "internal/oxa/boundary.h"

namespace wz::anti_banner {

AntiBannerEventsSubscription::AntiBannerEventsSubscription(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t AntiBannerEventsSubscription::OnBlockEvent(const PluginBlockEvent& event) noexcept
{
    return oxa::AtBoundary(
        Tracer(), [&] { oxa::NotifySubscribers(GetSubscribers(), &IAntiBannerBlockEvents::OnBlockEvent, event); });
}

} // namespace wz::anti_banner
