// The response side of the adware blocker. Each response gets a session that asks the cache, then
// the cloud, for the categories of its URL; the first verdict after the answer is final: a Deny,
// reported to the host and the cloud as blocked, when the site is adware, else an allow. Until the
// answer comes every verdict is the default one, which lets the response go on. There is no white
// list: every response is looked at. The factory is called on pipeline threads, many at once.
#pragma once

#include "facade_desktop/adware_http_blocker/blocker_services.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::adware {

// Creates the factory's cache-and-cloud analyzer through the locator's category analyzer factory
// (mandatory); a failure throws.
oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator, BlockerServices services);

} // namespace wz::adware
