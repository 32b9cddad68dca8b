// Starts the ICU library once per process and checks that it converts, before the first charset
// conversion. The host creates the class through its class ID and publishes it; any thread may call
// Initialize.
#pragma once

#include "oxa/object.h"

namespace wz::icu {

inline constexpr oxa::clsid_t IcuInitializerClassId = 0xCBC3A783;

struct IIcuInitializer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC74D82F3;

    // 0 when ICU is usable (also on every call after the first success); 0x8000004B when starting
    // it failed, and the next call tries again.
    virtual oxa::result_t Initialize() noexcept = 0;
};

} // namespace wz::icu

namespace wz::engines {

// The same initializer, as the engines ask for it.
struct IIcuInitializer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0006FA13;

    virtual oxa::result_t Initialize() noexcept = 0;
};

} // namespace wz::engines
