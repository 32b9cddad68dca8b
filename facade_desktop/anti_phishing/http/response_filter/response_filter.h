// The response side of an anti-phishing exchange. The filter takes over a final result that the
// request side left (a detection whose block was refused there, or a clean verdict with a
// source); otherwise it feeds the body to the exchange's HTTP session, holding it back from the
// client while the session asks for more, and acts on the session's verdict as soon as the
// session has one with a source, or at the end of the body. An approved detection gets the block
// page in place of the response, or, when no page can be made, a blocked exchange; once that has
// worked the filter does nothing more. Every outcome goes to the host's filter-events sink. One
// exchange: the pipeline calls the filter one call at a time.
#pragma once

#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"
#include "facade_desktop/anti_phishing/http/common/services.h"
#include "facade_desktop/anti_phishing/http/late_detection/filter_events_dispatcher.h"
#include "facade_desktop/common/http/http_response_generator.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/anti_phishing_facade/sessions.h"

#include <memory>

namespace wz::anti_phishing::http {

struct ResponseFilterParts
{
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IResponseFilterSession> session;
    oxa::objptr_t<anti_phishing_facade::IHttpSession> httpSession;
    // May be null: the block-page service gives the provider of the client's culture.
    oxa::objptr_t<IResponseProvider> responseProvider;
    std::shared_ptr<const Services> services;
    std::shared_ptr<const wz::http::HttpResponseGenerator> messageFactory;
    // The session's reports to the host's sink, which hears nothing when the host has none.
    oxa::objptr_t<IFilterEventsDispatcher> eventsDispatcher;
    oxa::objptr_t<IInterceptingVerdictApprover> approver;
};

// The filter of one response, which has acted on the request side's result. Throws when a step
// fails; then it is gone.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IFilter>
CreateResponseFilter(oxa::IServiceLocator* locator, ResponseFilterParts parts);

} // namespace wz::anti_phishing::http
