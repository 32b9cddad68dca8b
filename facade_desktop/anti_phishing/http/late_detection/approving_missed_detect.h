// A late cloud detection of one response's page, which the pipeline has already delivered: the
// session's approver is asked once more, as for a cloud detection, before the detection goes on to
// the missed-detect dispatcher that asks the browser to block the page. A refusal goes to the
// session's filter-events dispatcher as a refused cloud detection and stops there; an approver
// that fails cannot speak for the user, so the browser is asked. The cloud listener holds it until
// the late answer comes and calls it on the thread that releases it. It does not change once made;
// any thread.
#pragma once

#include "facade_desktop/anti_phishing/http/late_detection/filter_events_dispatcher.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>

namespace wz::anti_phishing::http {

// Takes a reference to each; a null one throws CheckFailedException, a failure to make the object
// CheckResultFailedException with its code.
oxa::objptr_t<wz::http::IHttpMissedDetect>
CreateApprovingMissedDetect(oxa::IServiceLocator* locator, anti_phishing_facade::IVerdictApprover* approver,
                            wz::http::IHttpMissedDetect* downstream, IFilterEventsDispatcher* dispatcher,
                            const oxa::string16_t& url, std::uint32_t processId);

} // namespace wz::anti_phishing::http
