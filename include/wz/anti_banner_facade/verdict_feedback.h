// A user's report on an anti-banner decision. The module offers the interface but does not
// support the report: its one operation answers 0x80000043.
#pragma once

#include "oxa/object.h"

namespace wz::anti_banner_facade {

struct IAntiBannerVerdictFeedback : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEE9FAC4E;

    // Slot 3, whose arguments the module never reads.
    virtual oxa::result_t Reserved3() noexcept = 0;
};

} // namespace wz::anti_banner_facade
