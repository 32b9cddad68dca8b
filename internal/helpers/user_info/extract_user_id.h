// The identifier of the user who runs a client process, as the host's process monitor gives it:
// the bytes of the user's SID. Free functions; they keep no reference beyond the call. Any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::helpers {

namespace detail {

// The process object that answers for the user of `processId`. A null monitor throws
// CheckFailedException; any failure of the monitor, an unknown process included, throws
// CheckResultFailedException with its code.
oxa::objptr_t<app_ctrl::IProcess> GetUserObjectByPid(std::uint32_t processId, app_ctrl::IProcessMonitor* monitor);

// The user's identifier; any answer but 0 throws CheckResultFailedException with that answer.
oxa::bytes_t GetUserIdText(app_ctrl::IProcess& userObject);

} // namespace detail

// The two steps in their order.
oxa::bytes_t GetUserId(std::uint32_t processId, app_ctrl::IProcessMonitor* monitor);

} // namespace wz::helpers
