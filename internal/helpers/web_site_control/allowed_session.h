// The session of a response that a blocker does not look at (a white-listed URL): its verdict is a
// final allow with reason NoReason for every call, before and after the body. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::helpers::web_site_control {

oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSession> CreateAllowedSession(oxa::IServiceLocator* locator);

} // namespace wz::helpers::web_site_control
