// One cloud request whose owner waits for its answer, or polls it: the plain URL analyzer waits
// once with a time-out, the HTTP session proxy polls while the page goes by. A phishing answer
// that the owner neither took nor dropped is reported to the missed-detection sink when the
// request's listener goes, which is when both the owner and the cloud client have let it go.
//
// Destroying the holder cancels nothing: the request finishes on its own. One owner thread; the
// answer comes on the cloud client's thread, or inside the start.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "internal/helpers/cloud_reputation/answer_listener.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/async_request.h"

#include <cstdint>

namespace wz::anti_phishing_facade::internal {

class AutoCloudUrlAnalyzer
{
public:
    // Starts the request of `url` through `analyzer`; `missedDetect` may be null, and then nothing
    // is reported. A listener that cannot be made or a start that fails throws.
    AutoCloudUrlAnalyzer(oxa::IServiceLocator* locator, const oxa::string8_t& url,
                         oxa::objptr_t<IPnxUrlAnalyzer> analyzer, std::uint32_t timeoutMs,
                         oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect);

    // Waits up to the time-out for the answer: 0 with its `verdict` (a phishing one is then the
    // owner's, and is not reported again), 1 when the time ran out first, 0x80010106 when the
    // system gave the wait up, or the code of a failed wait.
    oxa::result_t Wait(CloudVerdict& verdict);
    // The verdict so far, Undefined until the answer has come; a phishing one is then the owner's.
    CloudVerdict TakeVerdict();
    // No phishing answer is to be reported: the owner reached its verdict by other means.
    void DropLateDetection() noexcept;

private:
    // Released in the reverse order: the request, then the listener, then the analyzer.
    oxa::objptr_t<IPnxUrlAnalyzer> m_analyzer;
    oxa::objptr_t<helpers::cloud_reputation::AnswerListenerObject> m_listener;
    oxa::objptr_t<url_reputation::IAsyncRequest> m_request;
    std::uint32_t m_timeoutMs;
};

} // namespace wz::anti_phishing_facade::internal
