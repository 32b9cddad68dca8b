// A site that a browser opened: its address reduced to scheme, host and path.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"

namespace pnx::stat::visited_site {

struct VisitedSite
{
    static constexpr oxa::type_id_t TypeId = 0xD45AB2DE;

    oxa::string8_t url;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(VisitedSite) == 32);
#endif

} // namespace pnx::stat::visited_site
