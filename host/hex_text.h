// Result codes, class IDs and interface IDs in the form that hosts and traces show them:
// "0x" and eight upper-case hex digits.
#pragma once

#include "oxa/result.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace wz::host {

inline std::string Hex(std::uint32_t value)
{
    char text[sizeof("0x00000000")];
    std::snprintf(text, sizeof(text), "0x%08" PRIX32, value);
    return text;
}

inline std::string Hex(oxa::result_t code)
{
    return Hex(static_cast<std::uint32_t>(code));
}

} // namespace wz::host
