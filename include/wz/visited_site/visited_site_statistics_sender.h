// Reports the sites that the user's browsers open to the cloud statistics, as long as the host
// holds a sender: each web session that the browser integration announces becomes one record with
// the site's scheme, host and path, when the host's statistics sender wants such records.
#pragma once

#include "oxa/object.h"

namespace wz::visited_site {

inline constexpr oxa::clsid_t VisitedSiteStatisticsSenderFactoryClassId = 0x7F37D296;

// Works through its lifetime alone: subscribed from creation until the last reference goes.
struct IVisitedSiteStatisticsSender : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9C485924;
};

struct IVisitedSiteStatisticsSenderFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xBBED2E41;

    // Slot 3: a new sender, subscribed to the host's web session monitor.
    virtual oxa::result_t Create(IVisitedSiteStatisticsSender** sender) noexcept = 0;
};

} // namespace wz::visited_site
