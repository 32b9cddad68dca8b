// The Do Not Track records, sent to the cloud unchanged.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"

#include <cstdint>

namespace pnx::stat::dnt {

struct ModuleVersionNumber
{
    static constexpr oxa::type_id_t TypeId = 0x71843571;

    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t revision = 0;
    std::uint16_t build = 0;
};

struct DntTrackingDetect
{
    static constexpr oxa::type_id_t TypeId = 0xDB3F9FF2;

    // Spelled with two r in this record only.
    oxa::string8_t referrer;
    oxa::string8_t trackingServiceName;
    std::uint8_t trackingServiceCategory = 0;
    std::uint8_t browser = 0;
    ModuleVersionNumber browserVersion;
};

struct DntSettingsChange
{
    static constexpr oxa::type_id_t TypeId = 0x086199A5;

    std::uint8_t settingsId = 0;
    std::uint8_t oldValue = 0;
    std::uint8_t newValue = 0;
};

struct DntSiteExclusionListChange
{
    static constexpr oxa::type_id_t TypeId = 0xD6069033;

    std::uint8_t changeType = 0;
    oxa::string8_t url;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(ModuleVersionNumber) == 8);
static_assert(sizeof(DntTrackingDetect) == 76);
static_assert(sizeof(DntSettingsChange) == 3);
static_assert(sizeof(DntSiteExclusionListChange) == 36);
#endif

} // namespace pnx::stat::dnt
