// The approver that the anti-phishing filter factories hold when the host creates them by class ID:
// it asks the host's older framework with a drovan approval request (class 0x14E3BF80) and waits
// for the answer. Only 1 in the reply word approves. The request carries the URL, the process ID,
// the source and the attack target, never the referer. It relies on the module's drovan root,
// which the request filter factory sets. It holds only its framework services; any thread, and
// each call blocks until the host has answered.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing_facade/verdict_approver.h"

namespace wz::anti_phishing {

// A failure throws CheckResultFailedException with its code.
oxa::objptr_t<anti_phishing_facade::IVerdictApprover> CreateLegacyVerdictApprover(oxa::IServiceLocator* locator);

} // namespace wz::anti_phishing
