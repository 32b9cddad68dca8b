// Work that someone else runs later, on a thread of theirs: the host's timer service runs it.
#pragma once

#include "oxa/object.h"

namespace oxa {

struct IRunnable : IObject
{
    static constexpr iid_t Iid = 0xE8305A5D;

    virtual result_t Run() noexcept = 0;
};

} // namespace oxa
