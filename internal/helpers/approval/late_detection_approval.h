// What a feature does with a detection that came after its filter let the page through: the
// exchange's approver is asked once more before the detection goes on to the missed-detect
// dispatcher, which asks the browser to block the page. The user who chose to open the page is not
// overruled; an approver that failed cannot speak for the user, so the page is blocked. Shared by
// the features' late-detection objects. Stateless; the thread that reports the detection.
#pragma once

#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "wz/http/missed_http_detect.h"

#include <utility>

namespace wz::helpers {

// Traces `methodName` at level 700, asks `approve(approved)` with `approved` preset to 1 and traces
// its answer. A refusal runs `onRefused` and answers 0; otherwise the answer is the dispatcher's.
template <class Approved, class Url, class Approve, class OnRefused>
oxa::result_t ApproveLateDetection(oxa::ITracer* tracer, const char* methodName, const Url& url,
                                   wz::http::IHttpMissedDetect& dispatcher, Approve&& approve, OnRefused&& onRefused)
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, methodName);
    Approved approved = static_cast<Approved>(1);
    const oxa::result_t approveResult = std::forward<Approve>(approve)(approved);
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Approve result: url=", url, ", approved=", approved,
                       ", approveResult=", oxa::tracer::Code{approveResult});
    if (oxa::Succeeded(approveResult) && !approved) {
        std::forward<OnRefused>(onRefused)();
        return oxa::result::Ok;
    }
    return dispatcher.SendBlockEvent();
}

} // namespace wz::helpers
