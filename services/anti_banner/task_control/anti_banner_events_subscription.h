// The component behind class 0x6083C261 (wz/anti_banner/block_events.h): the host publishes it as
// the anti-banner event listener, hands it what the browser extension reports of a page, and it
// passes each event on to the subscribers of that moment, in subscription order, on the
// reporting thread. A subscriber that comes or goes during an event takes part from the next
// one; no lock is held while subscribers run. Any thread.
#pragma once

#include "internal/oxa/events/event_dispatcher.h"
#include "internal/oxa/object_base.h"
#include "wz/anti_banner/block_events.h"

namespace wz::anti_banner {

class AntiBannerEventsSubscription
    : public oxa::EventDispatcher<IAntiBannerBlockEventsSubscription, IAntiBannerBlockEvents>,
      public IAntiBannerEventListener,
      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAntiBannerBlockEventsSubscription, IAntiBannerEventListener>;

    explicit AntiBannerEventsSubscription(oxa::IServiceLocator* locator);

    // The subscribers' answers are not looked at.
    oxa::result_t OnBlockEvent(const PluginBlockEvent& event) noexcept override;
};

} // namespace wz::anti_banner
