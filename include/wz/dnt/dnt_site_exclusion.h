// One site that Do Not Track leaves alone: a URL mask and the flag the user gave it. A plain value.
#pragma once

#include "oxa/string.h"

namespace wz::dnt {

struct DntSiteExclusion
{
    oxa::string16_t mask;
    bool flag = false;
};

} // namespace wz::dnt
