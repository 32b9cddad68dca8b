// Small pieces of 8-bit text handling shared by the filters. The results use the process heap; no
// memory throws std::bad_alloc. Any thread.
#pragma once

#include "oxa/string.h"

namespace wz::helpers {

// The text without its first character; an empty text stays empty.
inline oxa::string8_t DropFirstChar(const oxa::string8_t& text)
{
    if (text.empty()) {
        return {};
    }
    return text.substr(1, oxa::string8_t::npos);
}

} // namespace wz::helpers
