// One site that Do Not Track leaves alone: a URL mask and the flag the user gave it. A plain value.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"

namespace wz::dnt {

struct DntSiteExclusion
{
    // Ours: the record has no number of its own in the host's older framework.
    static constexpr oxa::type_id_t TypeId = 0x5C2E7A41;

    oxa::string16_t mask;
    bool flag = false;

    friend bool operator==(const DntSiteExclusion&, const DntSiteExclusion&) = default;
};

} // namespace wz::dnt
