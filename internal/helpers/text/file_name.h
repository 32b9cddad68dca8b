// The file name of a Windows or POSIX path. Any thread.
#pragma once

#include "oxa/string.h"

namespace wz::helpers {

// The text after the last '\' or '/'; without either, a drive prefix ("C:") dropped when the path
// has at least two characters and ':' is the second; otherwise the whole path.
oxa::string16_t FileNameOf(const oxa::string16_t& path);

} // namespace wz::helpers
