// The synchronous analyzer: each call starts a request on its own asynchronous analyzer with a
// waiting notifier and blocks the calling thread until the request ends, or at most for the
// caller's time-out, after which it cancels the request. It never cancels a request that an
// untimed call waits for. Its asynchronous analyzer goes with it, cancelling what is still
// pending. Any thread, several at once.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

#include <cstdint>
#include <memory>

namespace wz::url_reputation::internal {

class CloudAnalyzerImpl : public ICloudAnalyzer,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICloudAnalyzer>;

    CloudAnalyzerImpl(oxa::IServiceLocator* locator, Strategies strategies,
                      std::shared_ptr<IPendingRequestsRegistry> registry);

    UrlInfo Analyze(const oxa::string16_t& url) override;
    UrlInfos AnalyzeBatch(const BatchRequest& request) override;
    void AnalyzeWithTimeout(const oxa::string16_t& url, std::uint32_t timeoutMs, bool& timedOut,
                            UrlInfo& answer) override;
    void AnalyzeBatchWithTimeout(const BatchRequest& request, std::uint32_t timeoutMs, bool& timedOut,
                                 UrlInfos& answers) override;

private:
    const oxa::objptr_t<ICloudAnalyzerAsync> m_analyzer;
};

} // namespace wz::url_reputation::internal
