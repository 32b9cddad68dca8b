// One entry of a user's list in feature settings: a text (a domain or a URL mask) that the user
// can switch off without removing it. A plain serializable value.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"

namespace wz {

struct EnabledString16
{
    static constexpr oxa::type_id_t TypeId = 0xC243348A;

    oxa::string16_t value;
    bool enabled = true;

    // Equal when the texts are equal unit by unit and the flags are equal.
    friend bool operator==(const EnabledString16&, const EnabledString16&) = default;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(EnabledString16) == 36);
#endif

} // namespace wz
