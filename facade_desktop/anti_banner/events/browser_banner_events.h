// What the browser extension calls for one user's session: the pages it processed, passed on to
// the task's event sink with the user's name. It holds a reference to the sink, so the browser
// integration may keep it after the session and the task are gone. Browser-integration threads.
#pragma once

#include "browser_integration/anti_banner/css_blocking.h"
#include "facade_desktop/anti_banner/events/task_event_sink.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

namespace wz::anti_banner {

// `user` is the SID's string form; traced when the object is made.
oxa::objptr_t<browser_integration::anti_banner::IAntiBannerSessionEvents>
CreateBrowserBannerEvents(oxa::IServiceLocator* locator, oxa::objptr_t<TaskEventSink> receiver, oxa::string16_t user);

} // namespace wz::anti_banner
