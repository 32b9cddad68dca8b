// The one maker of cloud requests: it checks the caller's arguments, makes a request over the
// analyzer's strategies and registry, starts it and hands it out. When it goes, every request
// still registered is cancelled, so each notifier not detached hears OnRequestCancelled; a request
// keeps the strategies and the registry alive as long as it lives. Any thread, several at once.
#pragma once

#include "facade_desktop/url_reputation/request/async_request_impl.h"
#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

#include <memory>

namespace wz::url_reputation::internal {

class CloudAnalyzerAsyncImpl : public ICloudAnalyzerAsync,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICloudAnalyzerAsync>;

    CloudAnalyzerAsyncImpl(oxa::IServiceLocator* locator, Strategies strategies,
                           std::shared_ptr<IPendingRequestsRegistry> registry);
    ~CloudAnalyzerAsyncImpl();

    // An empty URL or a null notifier throws oxa::CheckFailedException.
    oxa::objptr_t<IAsyncRequest> AnalyzeAsync(const oxa::string16_t& url, IResponseNotifier* notifier) override;
    // A request without URLs or a null notifier throws oxa::CheckFailedException.
    oxa::objptr_t<IAsyncRequest> AnalyzeBatchAsync(const BatchRequest& request, IResponseNotifier* notifier) override;

private:
    oxa::objptr_t<IAsyncRequest> MakeAndStart(BatchRequest request, IResponseNotifier* notifier, Delivery delivery);
    void CancelAllRequests() noexcept;

    const Strategies m_strategies;
    const std::shared_ptr<IPendingRequestsRegistry> m_registry;
};

} // namespace wz::url_reputation::internal
