// The pieces that every cloud lookup of the typed analyzers is made of. A lookup runs as one
// asynchronous request: it asks a cache strategy about all its URLs, a cloud strategy about those
// the cache did not know, merges the answers in request order and tells its notifier once. The
// strategies, the pending-request registry and the analyzers that make requests are shared by
// every request of one analyzer.
//
// These interfaces never leave the module: reference-counted ones answer only the ID 0, and their
// operations report failures as exceptions.
#pragma once

#include "internal/oxa/weak_reference.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/url_reputation/async_request.h"

#include <cstdint>
#include <memory>

namespace wz::url_reputation::internal {

// What the cache or the cloud knows about one URL.
struct UrlInfo
{
    // False: nobody answered for the URL yet, so the cloud is to be asked.
    bool known = false;
    // The typed reputation verdict: 0 Undefined, 1 Unknown, 2 Good, 3 Bad.
    std::uint32_t rating = 0;
    bool isPhishing = false;
    bool isMalware = false;
    oxa::types::vector_t<std::uint32_t> categories;

    friend bool operator==(const UrlInfo&, const UrlInfo&) = default;
};

using UrlInfos = oxa::types::vector_t<UrlInfo>;

// The caller's side of a request: exactly one of the four is called per request, under the
// request's lock.
struct IResponseNotifier : oxa::IObject
{
    virtual void OnResponseReceived(const UrlInfo& info) = 0;
    virtual void OnBatchResponseReceived(const UrlInfos& infos) = 0;
    virtual void OnRequestCancelled() = 0;
    virtual void OnRequestFailed(oxa::result_t code) = 0;
};

// Told by the cache strategy how its lookup ended.
struct ICacheNotificationHandler : oxa::IObject
{
    // One answer per URL of the request the strategy was given, in its order.
    virtual void HandleCacheResponse(const UrlInfos& answers) = 0;
    virtual void HandleCacheFailure(oxa::result_t code) = 0;
    virtual void HandleCacheCancellation() = 0;
};

// Told by the cloud strategy how its lookup ended.
struct ICloudNotificationHandler : oxa::IObject
{
    virtual void HandleCloudResponse(const UrlInfos& answers) = 0;
    virtual void HandleCloudFailure(oxa::result_t code) = 0;
    virtual void HandleCloudCancellation() = 0;
};

// A pending lookup of a strategy. The request watches it only through a weak reference: a cloud
// control's destruction is how a dropped lookup is reported, so nothing but the strategy's own
// machinery may keep it alive.
struct ICacheRequestControl : oxa::IObject
{
    virtual void Cancel() = 0;
    virtual oxa::weakptr_t<ICacheRequestControl> GetWeakReference() noexcept = 0;
};

struct ICloudRequestControl : oxa::IObject
{
    virtual void Cancel() = 0;
    virtual oxa::weakptr_t<ICloudRequestControl> GetWeakReference() noexcept = 0;
};

class ICacheStrategy
{
public:
    // Starts a lookup; the strategy may call `handler` before it returns.
    virtual oxa::objptr_t<ICacheRequestControl> Request(const BatchRequest& request,
                                                        ICacheNotificationHandler* handler) = 0;
    // Told each answer the cloud gave.
    virtual void Store(const oxa::string16_t& url, const UrlInfo& info) = 0;
    virtual ~ICacheStrategy() = default;
};

class ICloudStrategy
{
public:
    virtual oxa::objptr_t<ICloudRequestControl> Request(const BatchRequest& request,
                                                        ICloudNotificationHandler* handler) = 0;
    virtual ~ICloudStrategy() = default;
};

// The requests of one analyzer that have started and not yet told their notifier; it holds no
// references. Any thread; each operation holds the registry's lock for its own length only.
class IPendingRequestsRegistry
{
public:
    virtual void Register(IAsyncRequest* request) = 0;
    virtual void Unregister(IAsyncRequest* request) = 0;
    virtual bool IsRegistered(IAsyncRequest* request) = 0;
    // Removes one request and hands it out with a reference; null when none is left.
    virtual oxa::objptr_t<IAsyncRequest> TakeFirst() = 0;
    virtual ~IPendingRequestsRegistry() = default;
};

// Makes and starts requests. A request may have told its notifier before the caller gets it.
struct ICloudAnalyzerAsync : oxa::IObject
{
    // The notifier hears OnResponseReceived with the one answer.
    virtual oxa::objptr_t<IAsyncRequest> AnalyzeAsync(const oxa::string16_t& url, IResponseNotifier* notifier) = 0;
    // The notifier hears OnBatchResponseReceived with one answer per URL.
    virtual oxa::objptr_t<IAsyncRequest> AnalyzeBatchAsync(const BatchRequest& request,
                                                           IResponseNotifier* notifier) = 0;
};

// Waits for a request of its own asynchronous analyzer; a failed request throws its code as
// oxa::CheckResultFailedException.
struct ICloudAnalyzer : oxa::IObject
{
    virtual UrlInfo Analyze(const oxa::string16_t& url) = 0;
    virtual UrlInfos AnalyzeBatch(const BatchRequest& request) = 0;
    // Waits at most `timeoutMs`; when the time is up, cancels the request, sets `timedOut` and
    // leaves `answer` alone.
    virtual void AnalyzeWithTimeout(const oxa::string16_t& url, std::uint32_t timeoutMs, bool& timedOut,
                                    UrlInfo& answer) = 0;
    virtual void AnalyzeBatchWithTimeout(const BatchRequest& request, std::uint32_t timeoutMs, bool& timedOut,
                                         UrlInfos& answers) = 0;
};

struct Strategies
{
    std::shared_ptr<ICacheStrategy> cache;
    std::shared_ptr<ICloudStrategy> cloud;
};

std::shared_ptr<IPendingRequestsRegistry> CreatePendingRequestsRegistry();

// Both analyzers live with `locator` for their traces; the asynchronous one cancels every request
// still registered when it goes.
oxa::objptr_t<ICloudAnalyzerAsync> CreateCloudAnalyzerAsync(oxa::IServiceLocator* locator, Strategies strategies,
                                                            std::shared_ptr<IPendingRequestsRegistry> registry);
oxa::objptr_t<ICloudAnalyzer> CreateCloudAnalyzer(oxa::IServiceLocator* locator, Strategies strategies,
                                                  std::shared_ptr<IPendingRequestsRegistry> registry);

} // namespace wz::url_reputation::internal
