// What one filtered response session reports to the host's filter-events sink: its outcome, once
// the response filter knows it; a detection that the filter was to block and could not; a late
// detection that the browser did not block (which also goes to the host's older framework as a
// drovan late-detection message, class 0x57701BA6); and, for a session that ends with none of
// these, a clean outcome without a source. The response filter factory makes one for each session
// it filters; the session's late-detection objects hold it, so it may outlive the filter. A null
// sink hears nothing. The filter's thread, the cloud's and the browser's may report at once; the
// reports are not ordered against each other.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/http/missed_http_detect.h"

namespace wz::anti_phishing {

class IFilterEventsDispatcher : public wz::http::IHttpNotBlockedDetect
{
public:
    // Reports the session's outcome: a blocked detection through OnApprovedDetection, a refused one
    // and a clean page through OnFinalVerdict. A unique process ID that the host cannot give throws
    // CheckResultFailedException with its code.
    virtual void PublishAnalysisResult(const AnalysisResult& result) = 0;
    // Reports a detection that was to be blocked and was not through OnNotBlockedDetection, with
    // the result's source and attack target. Throws as PublishAnalysisResult does.
    virtual void ReportNotBlocked(const AnalysisResult& result) = 0;
};

// `url` is the session's response URL and `process` its client, which the reports name by its
// unique process ID. A null process throws CheckFailedException, a failure to make the object
// CheckResultFailedException with its code.
oxa::objptr_t<IFilterEventsDispatcher> CreateFilterEventsDispatcher(oxa::IServiceLocator* locator,
                                                                    const oxa::string16_t& url,
                                                                    oxa::objptr_t<app_ctrl::IProcess> process,
                                                                    IHttpFilterEventsSink* sink);

} // namespace wz::anti_phishing
