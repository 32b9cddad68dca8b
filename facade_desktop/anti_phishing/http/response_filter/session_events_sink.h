// The host's filter-events sink as the reports of one filtered response session reach it: every
// report of the session's events dispatcher is passed on as it comes, and the response filter
// reports through it a detection whose block the pipeline refused. A session so reported is not
// reported clean afterwards when its dispatcher goes without any other report. The filter's
// thread, the cloud's and the browser's may report at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/monitor.h"

namespace wz::anti_phishing::http {

class ISessionEventsSink : public IHttpFilterEventsSink
{
public:
    // Slot 5 of the host's sink, for a detection that was to be blocked and was not.
    virtual void ReportNotBlocked(const FilterDetectionEvent& event) = 0;
};

// Over the host's sink, which must not be null. A failure to make the object throws
// CheckResultFailedException with its code.
oxa::objptr_t<ISessionEventsSink> CreateSessionEventsSink(oxa::IServiceLocator* locator,
                                                          IHttpFilterEventsSink* hostSink);

} // namespace wz::anti_phishing::http
