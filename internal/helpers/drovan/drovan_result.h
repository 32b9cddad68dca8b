// The one mapping of drovan result codes to the module's result codes.
#pragma once

#include "drovan/types.h"
#include "oxa/result.h"

namespace wz::helpers::drovan {

// 1 and 2 are 0, 3 is 1 (success, "false"); the host's not-found codes 0x8000D002 and 0x800000C5
// are 0x8000004C, 0x800000D1 is 0x80010105 and 0x800000C2 is 0x8000006B; any other code passes
// unchanged.
oxa::result_t ConvertResult(::drovan::error_t code) noexcept;

} // namespace wz::helpers::drovan
