// The steps that the response sessions of the category blockers share: one analyzer per session
// factory, over the cache and then the cloud; a response on the white list gets the allowed
// session; any other starts the lookup of its URL, which answers a new notifier on the cloud's
// thread. Any thread.
#pragma once

#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/url_white_list.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/facade_session.h"

#include <memory>

namespace wz::helpers::web_site_control {

// A new analyzer in `mode` from the locator's ICloudAnalyzerFactory; a failure, or a factory that
// hands out none, throws.
oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerAsync> CreateAsyncAnalyzer(oxa::IServiceLocator* locator,
                                                                            url_reputation::AnalyzerMode mode);

// The allowed session, traced through `tracer`, when `whiteList` holds the UTF-8 `url`; null for
// any other URL. Throws as UrlWhiteList::Contains does.
oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSession>
CreateSessionIfWhiteListed(oxa::IServiceLocator* locator, oxa::ITracer* tracer, const UrlWhiteList& whiteList,
                           const oxa::string8_t& url);

// A new notifier for the UTF-8 `url`, deciding with `rule`, whose lookup on `analyzer` has
// started; letting go of the request does not cancel it. An empty `url` fails a check; a lookup
// that cannot start throws CheckResultFailedException with its code.
oxa::objptr_t<CloudResponseNotifier> StartCloudLookup(oxa::IServiceLocator* locator,
                                                      url_reputation::wcc::ICloudAnalyzerAsync& analyzer,
                                                      const oxa::string8_t& url, std::unique_ptr<ICategoryRule> rule);

} // namespace wz::helpers::web_site_control
