// The client process of a request, as the host's process monitor knows it. The helpers keep no
// state; any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <cstdint>

namespace wz::helpers {

// The process object of `processId`. A null monitor throws CheckFailedException; a failure of
// the monitor throws CheckResultFailedException with its code and the message
// "GetProcessByPID failed for pid: " and the ID.
oxa::objptr_t<app_ctrl::IProcess> GetProcessByPid(app_ctrl::IProcessMonitor* monitor, std::uint32_t processId);

// The host's unique ID of `process`; a failure throws CheckResultFailedException with its code.
std::uint64_t GetUniqueProcessId(app_ctrl::IProcess& process);

// The unique ID of the process `processId`, for callers that decide themselves what a failure
// means: 0 and the ID, or the failure code of the monitor or of the process (0x80000046 for a null
// monitor). Never throws.
oxa::result_t GetUniqueProcessId(app_ctrl::IProcessMonitor* monitor, std::uint32_t processId,
                                 std::uint64_t& uniqueId) noexcept;

} // namespace wz::helpers
