// The approver that an anti-phishing monitor session gives its filters in place of the legacy one:
// it asks the approver that the host handed to the session, which knows a client by its unique
// process ID. A detection whose process the host's process monitor cannot identify is approved
// without a question. It holds only what it was made with; any thread, and each call lasts as long
// as the host's approver takes.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing_facade/verdict_approver.h"

namespace wz::anti_phishing {

// A null approver or monitor throws CheckFailedException; a failure to make the object throws
// CheckResultFailedException with its code.
oxa::objptr_t<anti_phishing_facade::IVerdictApprover>
CreateVerdictApproverFacadeAdapter(oxa::IServiceLocator* locator, IHostVerdictApprover* hostApprover,
                                   app_ctrl::IProcessMonitor* processMonitor);

} // namespace wz::anti_phishing
