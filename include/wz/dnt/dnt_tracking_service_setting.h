// The choice for one tracking service of a category that Do Not Track blocks. A plain value.
#pragma once

#include "oxa/serialization.h"

#include <cstdint>

namespace wz::dnt {

// How one tracking service is treated: 1 block, 2 monitor, which exempts it from blocking.
struct DntTrackingServiceSetting
{
    // Ours, as DntSiteExclusion's.
    static constexpr oxa::type_id_t TypeId = 0x3B9D06E2;

    std::uint32_t trackingServiceUid = 0;
    std::uint32_t processingMode = 2;

    friend bool operator==(const DntTrackingServiceSetting&, const DntTrackingServiceSetting&) = default;
};

} // namespace wz::dnt
