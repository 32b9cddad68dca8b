// The null forms of a cloud lookup that the features' cloud analyzers share when the cloud is not
// to be asked: an answer that says that nothing is known, a request with nothing behind it, and
// the aggregated-information analyzer of the anti-malware request filters when the provider's
// settings turn that lookup off. Stateless; any thread.
#pragma once

#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>

namespace wz::helpers::cloud_reputation {

// Tells `notifier` at once, with an answer {Undefined, no threats, isValid}, that the URL is not
// known. A notifier that fails is traced at `level` as `failureText` and its code, and otherwise
// ignored: nobody waits for its result.
void TellNothingKnown(oxa::ITracer* tracer, url_reputation::reputation::IResponseNotifier& notifier,
                      std::uint32_t level, const char* failureText) noexcept;

// A request whose Cancel and Detach answer 0 and do nothing, from the module's heap; a failed
// creation is traced through `locator` (may be null) and throws CheckResultFailedException.
oxa::objptr_t<url_reputation::IAsyncRequest> CreateAsyncRequestDummy(oxa::IServiceLocator* locator);

// An aggregated-information analyzer whose every call succeeds at once: no request is handed out
// and no answer ever comes. A failed creation throws CheckResultFailedException with the code.
oxa::objptr_t<url_reputation::aggregated_info::ICloudAnalyzerAsync>
CreateCloudAnalyzerAsyncDummy(oxa::IServiceLocator* locator);

} // namespace wz::helpers::cloud_reputation
