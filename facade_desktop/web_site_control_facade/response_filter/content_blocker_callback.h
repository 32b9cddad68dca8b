// Hears the browser's answer to one content-blocker Block and traces it; it does nothing else,
// so the answer may come on any thread, after the filter that asked is gone.
#pragma once

#include "browser_integration/content_blocker.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

namespace wz::web_site_control {

// Traces through the tracer of `locator`. Throws CheckResultFailedException when it cannot be made.
oxa::objptr_t<browser_integration::content_blocker::IBlockStatusCallback>
CreateContentBlockerCallback(oxa::IServiceLocator* locator, const oxa::string8_t& url);

} // namespace wz::web_site_control
