// Anti-phishing's door to cloud reputation: a lookup in the cloud cache and an asynchronous
// request that reports to a listener. Three variants stand behind it (pnx_url_analyzer_provider.h):
// full (the cache, then the cloud), cache only (a request ends at once with no answer) and none
// (nothing is ever known). None of them has changing state: any thread may use one, several at
// once. A full request's answer comes on the cloud client's thread, or inside StartAnalysis when
// the cache has it; the other variants answer inside StartAnalysis.
//
// URLs are 8-bit UTF-8 text as the callers got them; they are normalized before they are asked,
// and a byte that is no UTF-8 stands as U+FFFD in the 16-bit text that the cloud gets.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::anti_phishing_facade::internal {

struct IPnxUrlAnalyzer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x197D4F24;

    // Slot 3: starts a lookup of `url` whose one end reaches `listener`, possibly before the call
    // returns. `*request`, which must be null, receives the lookup when there is one to hold.
    virtual oxa::result_t StartAnalysis(const char* url, url_reputation::reputation::IResponseNotifier* listener,
                                        url_reputation::IAsyncRequest** request) noexcept = 0;
    // Slot 4: `request` lets go of its listener; the lookup goes on and nobody hears its end.
    virtual oxa::result_t DetachRequest(url_reputation::IAsyncRequest* request) noexcept = 0;
    // Slot 5: what the cloud cache says of `url` now; Undefined when it knows nothing.
    virtual oxa::result_t GetFromCache(const char* url, CloudVerdict* verdict) noexcept = 0;
};

// Over the reputation analyzers of the host: `cache` answers from the cloud cache, `cloud` sends
// the requests. A failed creation throws CheckResultFailedException.
oxa::objptr_t<IPnxUrlAnalyzer>
CreatePnxUrlAnalyzer(oxa::IServiceLocator* locator, oxa::objptr_t<url_reputation::reputation::ICloudAnalyzer> cache,
                     oxa::objptr_t<url_reputation::reputation::ICloudAnalyzerAsync> cloud,
                     oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer);

// The variant of the modes that ask no cloud: a request is answered at once with the verdict word
// Undefined and hands out no request; the cache knows nothing. From the host allocator of
// `locator`: a null locator throws std::invalid_argument, a failed creation std::runtime_error.
oxa::objptr_t<IPnxUrlAnalyzer> CreatePnxUrlAnalyzerDummy(oxa::IServiceLocator* locator);

// The asynchronous half of the cache-only variant: each request is handed out and ended at once,
// with no answer (or an empty list for a batch), so none leaves the module. From the module's heap;
// a failed creation throws CheckResultFailedException.
oxa::objptr_t<url_reputation::reputation::ICloudAnalyzerAsync> CreateCloudAnalyzerAsyncDummy();

} // namespace wz::anti_phishing_facade::internal
