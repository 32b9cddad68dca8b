// The host's factories of its own classes, by class ID. Any thread.
#pragma once

#include "oxa/object.h"

namespace oxa {

struct IObjectFactoryProvider : IObject
{
    static constexpr iid_t Iid = 0x0FF1D94D;

    virtual result_t Reserved3() noexcept = 0;
    virtual result_t Reserved4() noexcept = 0;
    // Slot 5: the factory of the class `classId`, with one reference for the caller.
    virtual result_t GetObjectFactory(clsid_t classId, IObjectFactory** factory) noexcept = 0;
};

} // namespace oxa
