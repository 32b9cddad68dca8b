// The response side of web site control: for one HTTP response, feeds the feature's session the
// body and acts on its verdict after every chunk and after the end. Once it blocks it ignores the
// rest of the exchange; it blocks with the block page, else through the controller, and when the
// pipeline cannot block any more, through the browser's content blocker. Runs on the thread of
// its exchange.
#pragma once

#include "browser_integration/content_blocker.h"
#include "facade_desktop/web_site_control_facade/tools/filter_context.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/web_site_control/facade_session.h"

#include <memory>

namespace wz::web_site_control {

// The filter traces with "response_filter:" and its number. `contentBlocker` may be null. Throws
// when the session's URL cannot be read or a member is missing.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IFilter>
CreateResponseFilter(oxa::IServiceLocator* locator,
                     traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                     oxa::objptr_t<IWebSiteControlFacadeSession> facadeSession,
                     oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> contentBlocker,
                     std::shared_ptr<const FilterContext> context);

} // namespace wz::web_site_control
