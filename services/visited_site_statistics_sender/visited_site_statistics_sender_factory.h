// The component behind class 0x7F37D296 (wz/visited_site/visited_site_statistics_sender.h): each
// Create makes a new sender, subscribed to the host's web session monitor, which reports visited
// sites for as long as the caller holds it. Any thread; the factory keeps no state.
#pragma once

#include "internal/oxa/object_base.h"
#include "wz/visited_site/visited_site_statistics_sender.h"

namespace wz::visited_site {

class VisitedSiteStatisticsSenderFactory : public IVisitedSiteStatisticsSenderFactory,
                                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IVisitedSiteStatisticsSenderFactory>;

    explicit VisitedSiteStatisticsSenderFactory(oxa::IServiceLocator* locator);

    // Fails for a null `sender`, without the monitor or the statistics sender in the locator and
    // when the monitor refuses the subscription; `*sender` is left alone then.
    oxa::result_t Create(IVisitedSiteStatisticsSender** sender) noexcept override;
};

} // namespace wz::visited_site
