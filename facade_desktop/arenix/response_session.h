// The response side of the online-game protection. A response whose URL a user reported as
// wrongly blocked gets the allowed session; every other one a session that asks the cache, then
// the cloud, for the categories of its URL, and whose first verdict after the answer is final.
// Until the answer comes every verdict is the default one, which lets the response go on. Every
// response looked at must come with the browser's content blocker, for an answer that comes too
// late. The factory is called on pipeline threads, many at once.
#pragma once

#include "internal/helpers/web_site_control/url_white_list.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::arenix {

// Creates the factory's cache-and-cloud analyzer through the locator's category analyzer factory
// (mandatory); a failure throws.
oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator,
                             oxa::objptr_t<helpers::web_site_control::UrlWhiteList> whiteList);

} // namespace wz::arenix
