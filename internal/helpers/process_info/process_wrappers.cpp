/*
 * Turns a process ID into the monitor's process object or its unique ID, with failures either
 * thrown or returned as codes. Both routes that start from an ID share one lookup, so they agree
 * on which processes count as found. The overload that takes a process object skips the lookup.
 */
#include "internal/helpers/process_info/process_wrappers.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"

#include <string>

namespace wz::helpers {

namespace {

oxa::string16_t LookupFailureMessage(std::uint32_t processId)
{
    oxa::string16_t message(u"GetProcessByPID failed for pid: ");
    // std::to_string yields plain ASCII digits, so widening them one by one is exact: ID 1234 ends
    // the message with "1234".
    for (const char digit : std::to_string(processId)) {
        message.push_back(static_cast<char16_t>(digit));
    }
    return message;
}

// The monitor's process for `processId`; a success without a process is a process that the
// monitor does not know.
oxa::result_t LookUp(app_ctrl::IProcessMonitor& monitor, std::uint32_t processId,
                     oxa::objptr_t<app_ctrl::IProcess>& process) noexcept
{
    return oxa::ReceiveObject<app_ctrl::IProcess>(
        [&](app_ctrl::IProcess** found) { return monitor.GetProcessByPID(processId, found); }, process);
}

} // namespace

oxa::objptr_t<app_ctrl::IProcess> GetProcessByPid(app_ctrl::IProcessMonitor* monitor, std::uint32_t processId)
{
    // Must come before the lookup, which dereferences the monitor.
    oxa::Check(monitor != nullptr);
    oxa::objptr_t<app_ctrl::IProcess> process;
    if (const oxa::result_t found = LookUp(*monitor, processId, process); oxa::Failed(found)) {
        throw oxa::CheckResultFailedException(found, LookupFailureMessage(processId));
    }
    return process;
}

std::uint64_t GetUniqueProcessId(app_ctrl::IProcess& process)
{
    std::uint64_t uniqueId = 0;
    oxa::CheckResult(process.GetUniqueId(&uniqueId));
    return uniqueId;
}

oxa::result_t GetUniqueProcessId(app_ctrl::IProcessMonitor* monitor, std::uint32_t processId,
                                 std::uint64_t& uniqueId) noexcept
{
    if (monitor == nullptr) {
        return oxa::result::InvalidArgument;
    }
    oxa::objptr_t<app_ctrl::IProcess> process;
    if (const oxa::result_t found = LookUp(*monitor, processId, process); oxa::Failed(found)) {
        return found;
    }
    // Read into a local first, so that the caller's uniqueId keeps its old value on every failure
    // path.
    std::uint64_t id = 0;
    if (const oxa::result_t read = process->GetUniqueId(&id); oxa::Failed(read)) {
        return read;
    }
    uniqueId = id;
    return oxa::result::Ok;
}

} // namespace wz::helpers
