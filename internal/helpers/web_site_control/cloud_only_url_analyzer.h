// The request side of the category blockers: every request passes with a final allow (WhiteList),
// after a cloud-only request for its URL that nobody waits for. The request only fills the
// category cache, so that the response side finds the answer there. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::helpers::web_site_control {

// Starts one request of `analyzer` for `url` with a notifier that ignores every outcome, and lets
// go of the request. A failure throws ResultCodeException with its code.
void SendCloudRequestNoAnswer(url_reputation::wcc::ICloudAnalyzerAsync& analyzer, const oxa::string16_t& url);

// A new analyzer over a cloud-only asynchronous analyzer of the locator's factory (mandatory: a
// missing one throws GetInterfaceException, a failing one ResultCodeException). Its Analyze fails
// with a failed check for an empty URL.
oxa::objptr_t<wz::web_site_control::IWebSiteControlUrlAnalyzer>
CreateCloudOnlyUrlAnalyzer(oxa::IServiceLocator* locator);

} // namespace wz::helpers::web_site_control
