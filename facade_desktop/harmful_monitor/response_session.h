// The response side of the harmful monitor. A response whose URL a user reported as wrongly
// blocked gets the allowed session; every other one a session that asks the cache, then the
// cloud, for the categories of its URL. Until the answer comes every verdict is the default one,
// which lets the response go on; the first verdict after it is final and is reported to the
// host's events: allowed (with the approver's refusal) or blocked, with one cloud statistic per
// blocked category. A statistic that cannot be sent is traced and the block stands. Every
// response looked at must come with the browser's content blocker, for an answer that comes too
// late. The factory is called on pipeline threads, many at once.
#pragma once

#include "internal/helpers/web_site_control/url_white_list.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/harmful/monitor.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::harmful {

// Creates the factory's cache-and-cloud analyzer through the locator's category analyzer factory
// (mandatory); a failure throws. `events` and `approver` must not be null.
oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator, const Settings& settings,
                             oxa::objptr_t<helpers::web_site_control::UrlWhiteList> whiteList,
                             oxa::objptr_t<IMonitorEvents> events, oxa::objptr_t<IBlockApprover> approver);

} // namespace wz::harmful
