// The blockers' content-blocker factory: the page and image blocker factories of the host's
// browser content blocker, behind the web site control interface. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::helpers::web_site_control {

// Takes IBrowserContentBlocker from `locator` (a missing one throws GetInterfaceException) and
// both its factories (a failure throws CheckResultFailedException with the host's code).
oxa::objptr_t<wz::web_site_control::IContentBlockerFactory> CreateContentBlockerFactory(oxa::IServiceLocator* locator);

} // namespace wz::helpers::web_site_control
