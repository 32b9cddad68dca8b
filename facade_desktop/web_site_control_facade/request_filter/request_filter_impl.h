// The request side of web site control: for one HTTP request, asks the feature's analyzer once,
// at the first chunk or the end of the request body, and on Deny answers the client with the block
// page, or blocks the request through the controller when no page can be made; any other verdict
// lets the request go on. Runs on the thread of its exchange.
#pragma once

#include "facade_desktop/web_site_control_facade/tools/filter_context.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/web_site_control/facade_session.h"

#include <memory>

namespace wz::web_site_control {

// The filter traces with "request_filter:" and its number. Throws when the session's URL cannot be
// read or a member is missing.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IFilter>
CreateRequestFilter(oxa::IServiceLocator* locator,
                    traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
                    oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer, std::shared_ptr<const FilterContext> context);

} // namespace wz::web_site_control
