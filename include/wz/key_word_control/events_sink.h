// Where key-word control reports a key word found in the user's traffic. The call blocks until
// the receiver has handled it; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::key_word_control {

// The found word's texts, whose meaning is the receiver's.
struct KeyWordInfo
{
    oxa::string16_t text16;
    oxa::string8_t firstText8;
    oxa::string8_t secondText8;
};

struct IKeyWordControlEventsSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x692DFF01;

    // Slot 3.
    virtual oxa::result_t OnKeyWordFound(const oxa::string16_t& text, const KeyWordInfo& info) noexcept = 0;
};

} // namespace wz::key_word_control
