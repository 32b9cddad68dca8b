// How an approver over the host's asks about a detection for one client: the host's approver knows
// a client by its unique process ID, which the host's process monitor gives for the process ID that
// a filter reads from its connection. Shared by the features' adapters of the host approver.
// Stateless; the caller's thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <utility>

namespace wz::helpers {

// Answers what `askHost(uniqueProcessId)` answers: the host's code, with `approved` written by the
// host. A process that `monitor` cannot identify is approved without a question, since nobody
// could be asked on its behalf: the level-500 trace names its process ID, `approved` is set and
// the answer is 0.
template <class Approved, class AskHost>
oxa::result_t ApproveForClientProcess(oxa::ITracer* tracer, app_ctrl::IProcessMonitor* monitor, std::uint32_t processId,
                                      Approved& approved, AskHost&& askHost)
{
    std::uint64_t uniqueProcessId = 0;
    if (oxa::Failed(GetUniqueProcessId(monitor, processId, uniqueProcessId))) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Warning,
                           "Verdict approved because can't get uniqueProcessId for pid: ", processId);
        approved = static_cast<Approved>(1);
        return oxa::result::Ok;
    }
    return std::forward<AskHost>(askHost)(uniqueProcessId);
}

} // namespace wz::helpers
