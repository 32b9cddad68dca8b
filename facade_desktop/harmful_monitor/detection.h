// What the harmful monitor tells its host about one response: the URL in the host's canonical form
// and the host's unique ID of the client process. Stateless; any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "app_ctrl/process_monitor.h"
#include "wz/harmful/monitor.h"
#include "wz/web_site_control/facade_session.h"

namespace wz::harmful {

// A failure of the normalizer or the process monitor throws CheckResultFailedException with its
// code; an unknown process throws as GetProcessByPid does.
DetectionInfo MakeDetectionInfo(app_core::IUrlTextNormalizer& normalizer, app_ctrl::IProcessMonitor& processes,
                                const web_site_control::ResponseInfo& response);

} // namespace wz::harmful
