// Where features post their statistics records. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/serialization.h"

namespace webnetstat {

// Told the answer to a posted request.
struct IWebNetStatResponseNotify;

struct IWebNetStat : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3BB82695;

    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: posts the record; `notify` (may be null) hears the answer to a request.
    virtual oxa::result_t Post(const oxa::SerObjHolder* record, IWebNetStatResponseNotify* notify) noexcept = 0;
};

} // namespace webnetstat
