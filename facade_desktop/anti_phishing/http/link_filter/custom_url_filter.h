// The "open anyway" link of one anti-phishing block page: following it puts the blocked page's
// URL on the temporary white list with the source and the attack target of the verdict that
// blocked it, and has the host's message factory send the browser on to the page. A white list
// that refuses the URL is traced and the link is still answered. The filter does not change once
// made; the host's custom URL registry holds it and calls it on its own threads.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/custom_url_processor.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/temporary_white_urls.h"

namespace wz::anti_phishing {

// A filter for the page `pageUrl` that `result` blocked. A missing white list or a failed creation
// throws CreateInstanceException for IUrlFilter.
oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::IUrlFilter>
CreateCustomUrlFilter(oxa::IServiceLocator* locator, const oxa::string8_t& pageUrl, const AnalysisResult& result,
                      ITemporaryWhiteUrls* whiteList);

} // namespace wz::anti_phishing
