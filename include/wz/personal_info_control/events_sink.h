// Where personal-information control reports personal data found in the user's traffic. The call
// blocks until the receiver has handled it; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::personal_info_control {

// The found data's texts, whose meaning is the receiver's.
struct KeyWordInfo
{
    oxa::string16_t firstText16;
    oxa::string16_t secondText16;
    oxa::string8_t firstText8;
    oxa::string8_t secondText8;
};

struct IPersonalInfoControlEventsSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x40D4563F;

    // Slot 3.
    virtual oxa::result_t OnKeyWordFound(const oxa::string16_t& text, const KeyWordInfo& info) noexcept = 0;
};

} // namespace wz::personal_info_control
