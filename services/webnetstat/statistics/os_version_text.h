// The operating-system texts of cloud packets, as a Windows system describes itself: its name,
// edition and 64-bit edition mark, and its service pack. Other systems read "Unsupported". The
// version record is asked once per process (a failure too holds for the process); architecture
// and system metrics are read anew for every description. Any thread.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"

namespace webnetstat {

// 0 with the two texts, or the failure's code with both left as they were. Throws nothing.
oxa::result_t BuildOsVersionText(oxa::string8_t& osVersion, oxa::string8_t& osSp) noexcept;

} // namespace webnetstat
